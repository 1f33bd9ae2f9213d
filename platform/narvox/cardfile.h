#pragma once
// A card for the simulated reader, as a "key = value" file (see keyfile.h).
//
// Identity card (kind = id, the default), with friendly fields:
//   name       at most 15 characters        sex     男, 女, or the one-character code
//   nation     code, 1-2 digits             birth   yyyymmdd or yyyy-mm-dd
//   address    at most 35 characters        id      18 characters: 17 digits, a digit or X
//   authority  at most 15 characters        start   yyyymmdd        end  yyyymmdd or 长期
//   newaddress at most 35 characters, up to four lines
//   photo      a JPEG file that fits the reader's photo block (narvox-card photo makes one)
//   serial     16 hexadecimal digits, the card number ReadIINSNDN gives
// or with raw blocks for exact tests: textblock (at most 256 bytes, in place
// of the text fields), photoblock (at most 1024 bytes, in place of photo),
// newaddressblock (at most 280 bytes, in place of newaddress).
// Other card (kind = other): data (1-256 bytes in hex, "01 AB ..."), serial.
// Card with a number only (kind = number): serial.
// The reader can be made to report other lengths than the bytes it writes:
// textlength, photolength, newaddresslength, datalength (0-65535).
// File names are relative to the card file's folder.
#include "chipblock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace narvox {

enum class CardKind { Identity, Other, Number };

// What the reader answers for a card.
struct CardImage {
    CardKind kind = CardKind::Identity;
    QByteArray text;         // chip text block
    QByteArray photo;        // photo block: the container the photo decoder reads
    QByteArray newAddresses; // 70 bytes an address
    QByteArray data;         // an other card's data
    QByteArray serial;       // empty: none
    std::optional<unsigned> textLength, photoLength, newAddressLength, dataLength;
};

struct CardLoad {
    std::optional<CardImage> card; // none when the file has errors
    QStringList errors;
};

CardLoad loadCard(const QString& path);

// The keys whose values name files beside the card file.
const QStringList& cardFileKeys();

// A field of a chip text block as text, trailing blanks removed.
QString chipField(const QByteArray& text, chipblock::Field field);

} // namespace narvox
