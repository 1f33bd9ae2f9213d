/*
 * Turns a card file of key = value lines into the byte blocks the simulated reader answers with.
 * loadCard() hands back the kept result while the files behind it hold the same bytes; otherwise a
 * CardReader parses the card file, checks its keys against the kind of card and fills a CardImage
 * step by step. The checks add their messages to one shared error list, and a card comes out only
 * when that list stays empty. chipField() reads back a field as putField() lays it out.
 */
#include "cardfile.h"

#include "keyfile.h"
#include "wlt.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>
#include <optional>

namespace narvox {
namespace {

constexpr qsizetype MaxTextBlock = qsizetype(chipblock::Size);
// Four addresses of 70 bytes (35 characters of 2 bytes each), so this changes together with
// MaxNewAddresses and the Address field.
constexpr qsizetype MaxNewAddressBlock = 280;
constexpr qsizetype MaxData = 256;
constexpr int MaxNewAddresses = 4;

const QStringList TextKeys{QStringLiteral("name"), QStringLiteral("sex"), QStringLiteral("nation"),
                           QStringLiteral("birth"), QStringLiteral("address"), QStringLiteral("id"),
                           QStringLiteral("authority"), QStringLiteral("start"), QStringLiteral("end")};

// Which keys each kind of card takes; "newaddress" is the only key that may repeat.
QStringList keysOf(CardKind kind)
{
    switch (kind) {
    case CardKind::Identity:
        return TextKeys + QStringList{QStringLiteral("kind"), QStringLiteral("newaddress"), QStringLiteral("photo"),
                                      QStringLiteral("serial"), QStringLiteral("textblock"), QStringLiteral("photoblock"),
                                      QStringLiteral("newaddressblock"), QStringLiteral("textlength"),
                                      QStringLiteral("photolength"), QStringLiteral("newaddresslength")};
    case CardKind::Other:
        return {QStringLiteral("kind"), QStringLiteral("data"), QStringLiteral("serial"), QStringLiteral("datalength")};
    case CardKind::Number:
        return {QStringLiteral("kind"), QStringLiteral("serial")};
    }
    return {};
}

// Writes exactly field.chars characters, low byte first: 男 (U+7537) becomes the bytes 37 75.
// Shorter text is padded with blanks and longer text is cut without a message, so callers check
// the length beforehand. The block must already reach the end of the field, because the bytes are
// written in place.
void putField(QByteArray& block, chipblock::Field field, const QString& text)
{
    for (std::size_t i = 0; i < field.chars; ++i) {
        const char16_t c = qsizetype(i) < text.size() ? text[qsizetype(i)].unicode() : u' ';
        block[qsizetype(field.offset + 2 * i)] = char(c & 0xFF);
        block[qsizetype(field.offset + 2 * i + 1)] = char(c >> 8);
    }
}

// A file a card's reading looked at, and what it found there.
struct FileRead {
    QString path;
    qint64 limit = 0;
    FileSnapshot found;
};

// Reads one card file and checks each value as it goes.
class CardReader {
public:
    explicit CardReader(const QString& path)
        : file_(parseKeyFile(path, look(path, MaxKeyFileSize))), dir_(QFileInfo(path).absoluteDir())
    {
    }

    // Every file the reading looked at, in order: the card file, then the files it names.
    const QList<FileRead>& reads() const { return reads_; }

    // Yields either a card or errors, not both. Meant for one call per reader, because card_ and
    // errors_ gather up and are not reset.
    CardLoad load()
    {
        CardLoad result;
        if (!file_.exists)
            errors_ << file_.problem(QStringLiteral("no such file"));
        errors_ << file_.errors;
        if (errors_.isEmpty())
            build();
        result.errors = errors_;
        if (errors_.isEmpty())
            result.card = card_;
        return result;
    }

private:
    void build()
    {
        // values_ is filled completely before a key is looked up, since find() returns pointers
        // into it. A repeated key is inserted all the same, but its error ends the reading further
        // down.
        for (const KeyEntry& e : file_.entries) {
            if (e.key != u"newaddress" && values_.contains(e.key))
                errors_ << file_.problem(e, QStringLiteral("\"%1\" is given twice").arg(e.key));
            values_.insert(e.key, e);
        }
        if (const KeyEntry* kind = find("kind")) {
            static const QMap<QString, CardKind> kinds{{QStringLiteral("id"), CardKind::Identity},
                                                       {QStringLiteral("other"), CardKind::Other},
                                                       {QStringLiteral("number"), CardKind::Number}};
            if (!kinds.contains(kind->value.toLower())) {
                errors_ << file_.problem(*kind, QStringLiteral("kind must be id, other or number, not \"%1\"").arg(kind->value));
                return;
            }
            card_.kind = kinds.value(kind->value.toLower());
        }
        const QStringList allowed = keysOf(card_.kind);
        for (const KeyEntry& e : file_.entries)
            if (!allowed.contains(e.key))
                errors_ << file_.problem(e, QStringLiteral("unknown key \"%1\" for this kind of card").arg(e.key));
        // The steps below count on allowed keys that are given once, newaddress aside.
        if (!errors_.isEmpty())
            return;

        serial();
        switch (card_.kind) {
        case CardKind::Identity:
            identity();
            break;
        case CardKind::Other:
            other();
            break;
        case CardKind::Number:
            // serial() has already run, so an empty serial here means the key was absent or
            // refused.
            if (card_.serial.isEmpty())
                errors_ << file_.problem(QStringLiteral("a card with a number only needs \"serial\""));
            break;
        }
        card_.textLength = length("textlength");
        card_.photoLength = length("photolength");
        card_.newAddressLength = length("newaddresslength");
        card_.dataLength = length("datalength");
    }

    // Null for an absent key. For a repeated newaddress the pointer leads to just one of the
    // entries, which is why newAddresses() walks the file instead.
    const KeyEntry* find(const char* key) const
    {
        const auto it = values_.constFind(QLatin1String(key));
        return it == values_.cend() ? nullptr : &it.value();
    }

    void fail(const KeyEntry& e, const QString& message) { errors_ << file_.problem(e, e.key + QStringLiteral(": ") + message); }

    void identity()
    {
        // The block gets its full 256 bytes first. The field then laid over all of it is 256 / 2 =
        // 128 characters, which turns the zeros into blanks, including the part no key fills.
        card_.text = QByteArray(MaxTextBlock, '\0');
        putField(card_.text, chipblock::Field{0, chipblock::Size / 2}, QString());
        if (const KeyEntry* raw = find("textblock")) {
            for (const QString& key : TextKeys)
                if (values_.contains(key))
                    errors_ << file_.problem(values_.value(key), QStringLiteral("\"%1\" cannot stand beside textblock").arg(key));
            card_.text = sideFile(*raw, MaxTextBlock);
            // sideFile() also returns nothing after an error, so this message is given only while
            // no error is recorded.
            if (card_.text.isEmpty() && errors_.isEmpty())
                fail(*raw, QStringLiteral("the file is empty"));
        } else {
            textFields();
        }
        if (const KeyEntry* raw = find("photoblock")) {
            if (const KeyEntry* photo = find("photo"))
                errors_ << file_.problem(*photo, QStringLiteral("\"photo\" cannot stand beside photoblock"));
            // Raw photo bytes are taken as they are, without the JPEG check and the wrapping in
            // photoFile(). An empty file passes here, unlike for textblock.
            card_.photo = sideFile(*raw, wlt::MaxBlockSize);
        } else if (const KeyEntry* photo = find("photo")) {
            photoFile(*photo);
        }
        if (const KeyEntry* raw = find("newaddressblock")) {
            if (values_.contains(QStringLiteral("newaddress")))
                errors_ << file_.problem(values_.value(QStringLiteral("newaddress")),
                                         QStringLiteral("\"newaddress\" cannot stand beside newaddressblock"));
            card_.newAddresses = sideFile(*raw, MaxNewAddressBlock);
        } else {
            newAddresses();
        }
    }

    void textFields()
    {
        for (const QString& key : TextKeys)
            if (!values_.contains(key))
                errors_ << file_.problem(QStringLiteral("\"%1\" is missing").arg(key));
        // The lines below dereference find() without a test, which holds only when all of TextKeys
        // are present.
        if (!errors_.isEmpty())
            return;
        text("name", chipblock::Name);
        text("address", chipblock::Address);
        text("authority", chipblock::Agency);

        const KeyEntry& sex = *find("sex");
        if (sex.value == u"男")
            putField(card_.text, chipblock::Sex, QStringLiteral("1"));
        else if (sex.value == u"女")
            putField(card_.text, chipblock::Sex, QStringLiteral("2"));
        else if (sex.value.size() == 1)
            putField(card_.text, chipblock::Sex, sex.value);
        else
            fail(sex, QStringLiteral("must be 男, 女 or a one-character code, not \"%1\"").arg(sex.value));

        const KeyEntry& nation = *find("nation");
        static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{1,2}$"));
        // A code of one digit gets a leading zero, so 1 is stored as 01; putField() alone would
        // add a blank after it.
        if (twoDigits.match(nation.value).hasMatch())
            putField(card_.text, chipblock::Nation, nation.value.rightJustified(2, u'0'));
        else
            fail(nation, QStringLiteral("must be a code of one or two digits, not \"%1\"").arg(nation.value));

        // date() returns eight digits, so 1990-03-07 arrives as 19900307 and splits into 1990, 03
        // and 07.
        if (const auto birth = date(*find("birth"))) {
            putField(card_.text, chipblock::BirthYear, birth->left(4));
            putField(card_.text, chipblock::BirthMonth, birth->mid(4, 2));
            putField(card_.text, chipblock::BirthDay, birth->mid(6, 2));
        }

        const KeyEntry& id = *find("id");
        static const QRegularExpression idPattern(QStringLiteral("^[0-9]{17}[0-9Xx]$"));
        // The length is tested before the pattern so that a missing or extra digit gets a message
        // with the count.
        if (id.value.size() != 18)
            fail(id, QStringLiteral("\"%1\" is %2 characters; an ID number has 18").arg(id.value).arg(id.value.size()));
        else if (!idPattern.match(id.value).hasMatch())
            fail(id, QStringLiteral("\"%1\" must be 17 digits and a digit or X").arg(id.value));
        else
            putField(card_.text, chipblock::IdNumber, id.value.toUpper());

        if (const auto start = date(*find("start")))
            putField(card_.text, chipblock::ValidFrom, *start);
        const KeyEntry& end = *find("end");
        // Compared first because date() would refuse this text. Its two characters are stored with
        // six blanks after them to fill the eight of ValidTo.
        if (end.value == QStringView(chipblock::LongTerm))
            putField(card_.text, chipblock::ValidTo, QString::fromUtf16(chipblock::LongTerm));
        else if (const auto last = date(end, QStringLiteral(" or 长期")))
            putField(card_.text, chipblock::ValidTo, *last);
    }

    void text(const char* key, chipblock::Field field)
    {
        const KeyEntry& e = *find(key);
        // The size counts UTF-16 units, as the block does, so a character outside the basic plane
        // takes two places.
        if (e.value.size() > qsizetype(field.chars))
            fail(e, QStringLiteral("\"%1\" is %2 characters; the card holds at most %3").arg(e.value).arg(e.value.size()).arg(field.chars));
        else
            putField(card_.text, field, e.value);
    }

    // yyyymmdd of a real date written as yyyymmdd or yyyy-mm-dd.
    std::optional<QString> date(const KeyEntry& e, const QString& alternative = QString())
    {
        QString digits = e.value;
        // Both separators must be the same, hyphen or dot. Position 7 is removed before position
        // 4, since the other order would shift the second separator: 1990-03-07 becomes 1990-0307
        // and then 19900307.
        if (digits.size() == 10 && (digits[4] == u'-' || digits[4] == u'.') && digits[7] == digits[4])
            digits.remove(7, 1).remove(4, 1);
        if (digits.size() == 8 && QDate::fromString(digits, QStringLiteral("yyyyMMdd")).isValid())
            return digits;
        fail(e, QStringLiteral("must be a date yyyymmdd%1, not \"%2\"").arg(alternative, e.value));
        return std::nullopt;
    }

    void newAddresses()
    {
        int count = 0;
        // Walks the entries in file order, which the multi-hash does not keep, so the addresses
        // land in the block as they were written.
        for (const KeyEntry& e : file_.entries) {
            if (e.key != u"newaddress")
                continue;
            if (++count > MaxNewAddresses) {
                fail(e, QStringLiteral("a card holds at most %1 new addresses").arg(MaxNewAddresses));
                return;
            }
            if (e.value.isEmpty()) {
                fail(e, QStringLiteral("is empty"));
            } else if (e.value.size() > qsizetype(chipblock::Address.chars)) {
                fail(e, QStringLiteral("\"%1\" is %2 characters; the card holds at most %3")
                            .arg(e.value).arg(e.value.size()).arg(chipblock::Address.chars));
            } else {
                // Each address takes a fixed 70 bytes; three of them give a block of 210 bytes,
                // with nothing added for a fourth.
                QByteArray entry(qsizetype(chipblock::Address.bytes()), '\0');
                putField(entry, chipblock::Field{0, chipblock::Address.chars}, e.value);
                card_.newAddresses += entry;
            }
        }
    }

    void photoFile(const KeyEntry& e)
    {
        // The wide limit lets a JPEG that is merely too large for the photo block reach the size
        // test below, whose message tells how to make one that fits.
        const QByteArray jpeg = sideFile(e, -1);
        if (!errors_.isEmpty())
            return;
        if (!jpeg.startsWith("\xFF\xD8\xFF"))
            fail(e, QStringLiteral("%1 is not a JPEG file").arg(e.value));
        else if (jpeg.size() > wlt::MaxJpegSize)
            fail(e, QStringLiteral("%1 is %2 bytes; the reader's photo holds a JPEG of at most %3 bytes "
                                   "(narvox-card photo makes one that fits)")
                        .arg(e.value).arg(jpeg.size()).arg(wlt::MaxJpegSize));
        else
            card_.photo = wlt::wrap(jpeg);
    }

    void other()
    {
        const KeyEntry* data = find("data");
        if (!data) {
            errors_ << file_.problem(QStringLiteral("an other card needs \"data\""));
            return;
        }
        QString hex = data->value;
        // 01 AB and 01:ab both leave four digits, or two bytes. The pattern then demands whole
        // pairs and at least one of them, which refuses an empty value.
        hex.remove(QRegularExpression(QStringLiteral("[\\s:-]")));
        static const QRegularExpression hexPattern(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
        if (!hexPattern.match(hex).hasMatch() || hex.size() / 2 > MaxData)
            fail(*data, QStringLiteral("must be 1 to %1 bytes in hexadecimal, such as \"01 AB\"").arg(MaxData));
        else
            card_.data = QByteArray::fromHex(hex.toLatin1());
    }

    void serial()
    {
        const KeyEntry* e = find("serial");
        if (!e)
            return;
        static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{16}$"));
        if (pattern.match(e->value).hasMatch())
            card_.serial = e->value.toUpper().toLatin1();
        else
            fail(*e, QStringLiteral("must be 16 hexadecimal digits, not \"%1\"").arg(e->value));
    }

    // An absent key and a bad value both give nullopt, but only the bad value records an error.
    std::optional<unsigned> length(const char* key)
    {
        const KeyEntry* e = find(key);
        if (!e)
            return std::nullopt;
        bool ok = false;
        const unsigned n = e->value.toUInt(&ok);
        if (ok && n <= 65535)
            return n;
        fail(*e, QStringLiteral("must be a length 0-65535, not \"%1\"").arg(e->value));
        return std::nullopt;
    }

    // The bytes of a file named by the entry; at most maxSize of them (-1: any number
    // up to a sanity limit, for the caller to judge).
    QByteArray sideFile(const KeyEntry& e, qsizetype maxSize)
    {
        const qsizetype limit = maxSize < 0 ? 16 * 1024 * 1024 : maxSize;
        // An empty value would resolve to the folder itself, so nothing is looked at and the
        // default snapshot stands for a file that was not opened.
        const FileSnapshot f = e.value.isEmpty() ? FileSnapshot() : look(dir_.absoluteFilePath(e.value), limit);
        if (!f.opened) {
            fail(e, QStringLiteral("cannot read \"%1\"").arg(e.value));
            return {};
        }
        if (f.size > limit) {
            fail(e, QStringLiteral("%1 is %2 bytes; at most %3 fit").arg(e.value).arg(f.size).arg(limit));
            return {};
        }
        return f.bytes;
    }

    // Records the snapshot even when the file could not be opened, so that unchanged() tests that
    // path again too. A file read without look() would be absent from the record, and changes to
    // it would go unnoticed.
    FileSnapshot look(const QString& path, qint64 limit)
    {
        reads_.append(FileRead{path, limit, snapshotFile(path, limit)});
        return reads_.constLast().found;
    }

    // Must stay declared before file_: the constructor calls look() to initialise file_, and
    // look() appends to this list, which has to exist by then.
    QList<FileRead> reads_;
    KeyFile file_;
    QDir dir_;
    QMultiHash<QString, KeyEntry> values_;
    QStringList errors_;
    CardImage card_;
};

} // namespace

namespace {

// The card as last loaded, with the files it came from: every call of the
// reader loads the card on it, and the files seldom change between two calls.
struct KeptCard {
    QString path;
    QList<FileRead> reads;
    CardLoad load;
};

// Reads the recorded files again under their first limits and stops at the first difference, so a
// kept card saves the parsing and checking but not the reading.
bool unchanged(const QList<FileRead>& reads)
{
    return std::all_of(reads.cbegin(), reads.cend(),
                       [](const FileRead& r) { return snapshotFile(r.path, r.limit) == r.found; });
}

} // namespace

CardLoad loadCard(const QString& path)
{
    static std::mutex mutex;
    static std::optional<KeptCard> kept;
    // Held through the whole load, so threads take turns and kept is not seen half written.
    std::lock_guard lock(mutex);
    // The same bytes in the same files give the same card.
    if (kept && kept->path == path && unchanged(kept->reads))
        return kept->load;
    CardReader reader(path);
    // load() has to run before reads() is taken, because the files the card names are looked at
    // only during it. A load with errors is kept just like a good one.
    CardLoad load = reader.load();
    // A relative path would name other files beside it from another folder.
    if (QDir::isAbsolutePath(path))
        kept = KeptCard{path, reader.reads(), load};
    else
        kept.reset();
    return load;
}

const QStringList& cardFileKeys()
{
    // These are the keys whose entries go to sideFile(), so a new key that names a file belongs
    // here as well as in keysOf().
    static const QStringList keys{QStringLiteral("photo"), QStringLiteral("textblock"), QStringLiteral("photoblock"),
                                  QStringLiteral("newaddressblock")};
    return keys;
}

QString chipField(const QByteArray& text, chipblock::Field field)
{
    QString s;
    for (std::size_t i = 0; i < field.chars; ++i) {
        const qsizetype at = qsizetype(field.offset + 2 * i);
        // A raw block may end early; a character counts only when both of its bytes are there.
        if (at + 1 >= text.size())
            break;
        s += QChar(char16_t(quint8(text[at]) | quint8(text[at + 1]) << 8));
    }
    // Only U+0020 is trimmed, so zero characters at the end of a raw block stay in the result.
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

} // namespace narvox
