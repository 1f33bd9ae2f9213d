#pragma once
// The simulated reader's photo block (".wlt"): a small container around a
// JPEG image, written by the reader and read by the photo decoder.
//   offset 0  4 bytes  "NVWL"
//   offset 4  1 byte   format version, 1
//   offset 5  1 byte   0
//   offset 6  2 bytes  JPEG length n, little-endian
//   offset 8  2 bytes  CRC-16 (ISO 3309) of the JPEG bytes, little-endian
//   offset 10 n bytes  the JPEG image, any size (the decoder scales it)
// The block is exactly 10 + n bytes and at most 1024.
#include <QByteArray>

#include <optional>

namespace wlt {

inline constexpr qsizetype HeaderSize = 10;
inline constexpr qsizetype MaxBlockSize = 1024;
inline constexpr qsizetype MaxJpegSize = MaxBlockSize - HeaderSize;

// The block around the JPEG bytes; empty when they are empty or too many.
QByteArray wrap(const QByteArray& jpeg);
// The JPEG bytes of a block; none when it is not a sound block.
std::optional<QByteArray> unwrap(const QByteArray& block);

} // namespace wlt
