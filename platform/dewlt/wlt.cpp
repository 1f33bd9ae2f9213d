/*
 * Packs a JPEG behind a small header and takes it out again, giving nothing back unless the
 * header, length and checksum agree.
 */
#include "wlt.h"

#include <QtEndian>

namespace wlt {
namespace {

constexpr char Magic[4] = {'N', 'V', 'W', 'L'};
constexpr char Version = 1;

quint16 crc(QByteArrayView bytes) { return qChecksum(bytes, Qt::ChecksumIso3309); }

} // namespace

QByteArray wrap(const QByteArray& jpeg)
{
    if (jpeg.isEmpty() || jpeg.size() > MaxJpegSize)
        return {};
    QByteArray block(HeaderSize, '\0');
    std::copy(std::begin(Magic), std::end(Magic), block.begin());
    block[4] = Version;
    // The length field has 16 bits, so the size check above must keep larger images out.
    qToLittleEndian<quint16>(quint16(jpeg.size()), block.data() + 6);
    qToLittleEndian<quint16>(crc(jpeg), block.data() + 8);
    return block + jpeg;
}

std::optional<QByteArray> unwrap(const QByteArray& block)
{
    if (block.size() < HeaderSize || block.size() > MaxBlockSize || !block.startsWith(QByteArrayView(Magic, 4))
        || block[4] != Version || block[5] != 0)
        return std::nullopt;
    const qsizetype length = qFromLittleEndian<quint16>(block.constData() + 6);
    // The length must match exactly: both a truncated block and one with trailing bytes are
    // refused.
    if (length == 0 || HeaderSize + length != block.size())
        return std::nullopt;
    QByteArray jpeg = block.mid(HeaderSize);
    // The checksum covers the JPEG alone, not the header.
    if (crc(jpeg) != qFromLittleEndian<quint16>(block.constData() + 8))
        return std::nullopt;
    return jpeg;
}

} // namespace wlt
