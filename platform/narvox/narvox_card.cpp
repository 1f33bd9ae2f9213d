// narvox-card: lays a card on the simulated reader, takes it away, shows the
// reader's state, and reads the card back through the reader's functions.
#include "cardfile.h"
#include "chipblock.h"
#include "device.h"
#include "dewlt.h"
#include "jpeg.h"
#include "keyfile.h"
#include "narvox.h"
#include "wlt.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

using namespace narvox;

const char Usage[] =
    "usage: narvox-card [--device FOLDER] COMMAND\n"
    "  put CARDFILE       lay the card on the reader (replacing the one there)\n"
    "  remove             take the card away\n"
    "  status             show the reader and the card on it\n"
    "  inject FAULT N     make the next N calls fail: finderror, vendorfinderror,\n"
    "                     selecterror, readbusy (reads answer 3), readerror\n"
    "  read FOLDER        read the card through the reader into FOLDER: the text\n"
    "                     block, photo.wlt and the decoded photo.bmp\n"
    "  photo IMAGE JPEG   make a photo that fits the card from any image\n"
    "  sample FOLDER      write a sample card (card.txt, photo.jpg) into FOLDER\n"
    "The device folder is --device, else NARVOX_DEVICE, else reader/ in the program folder.\n"
    "Card files: see the comment at the head of platform/narvox/cardfile.h.\n";

void out(const QString& text) { std::fputs((text + u'\n').toUtf8().constData(), stdout); }
void err(const QString& text) { std::fputs((QStringLiteral("narvox-card: ") + text + u'\n').toUtf8().constData(), stderr); }

// Gives 1 so that a command can end with "return fail(...)" and have the result become the
// program's exit code.
int fail(const QStringList& problems)
{
    for (const QString& p : problems)
        err(p);
    return 1;
}

// A device folder to lay a card in, with a commented device.ini when it is new.
bool prepareFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const QString device = folder + QLatin1String(DeviceFileName);
    return QFile::exists(device) || writeFileAtomically(device, defaultDeviceText());
}

// The files a laid card brought with it.
QStringList sideFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("card-*")}, QDir::Files);
}

// The source card is checked before the device folder is touched. Then the side files are copied
// under new names, card.txt is replaced in one step, and the old side files go last. A failure
// before the replacement leaves the previous card on the reader with its files intact.
int put(const QString& folder, const QString& source)
{
    const CardLoad load = loadCard(source);
    if (!load.card)
        return fail(load.errors);
    if (!prepareFolder(folder))
        return fail({QStringLiteral("cannot create the device folder %1").arg(folder)});

    // New names for the card's files, so a reader of the old card never sees a new file.
    const QStringList old = sideFiles(folder);
    // Milliseconds plus process number keep two puts apart, even when two processes run at the
    // same moment. With stamp 1700000000000-42, a file key "k" naming a.jpg is copied to
    // card-1700000000000-42-k.jpg.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch()) + u'-' + QString::number(QCoreApplication::applicationPid());
    const KeyFile file = readKeyFile(source);
    const QDir sourceDir = QFileInfo(source).absoluteDir();
    QByteArray text = "# Laid by narvox-card from " + QFileInfo(source).absoluteFilePath().toUtf8() + "\n";
    // The laid card is rebuilt from the parsed entries in their order, so the source's comment
    // lines are not carried over. Only the values of file keys change, to the copied names.
    for (const KeyEntry& e : file.entries) {
        QString value = e.value;
        if (cardFileKeys().contains(e.key)) {
            const QString suffix = QFileInfo(e.value).suffix();
            value = QStringLiteral("card-%1-%2%3").arg(stamp, e.key, suffix.isEmpty() ? QString() : u'.' + suffix);
            // QFile::copy refuses to overwrite, so a leftover of the same name has to go first. A
            // relative name is resolved against the source card's folder, not the working
            // directory, and an absolute one is used as it is.
            QFile::remove(folder + value);
            if (!QFile::copy(sourceDir.absoluteFilePath(e.value), folder + value))
                return fail({QStringLiteral("cannot copy %1 into %2").arg(e.value, folder)});
        }
        text += e.key.toUtf8() + " = " + value.toUtf8() + '\n';
    }
    // This is the moment the card changes: until here readers find the old card.txt with its
    // files, and afterwards the new one, whose files are already complete.
    if (!writeFileAtomically(folder + QLatin1String(CardFileName), text))
        return fail({QStringLiteral("cannot write %1%2").arg(folder, QLatin1String(CardFileName))});
    // The list was taken before the copying, so it cannot hold the new names. It also picks up
    // copies that an earlier, failed put left behind.
    for (const QString& name : old)
        QFile::remove(folder + name);
    out(QStringLiteral("card laid on the reader in %1").arg(folder));
    return 0;
}

int remove(const QString& folder)
{
    // A missing card counts as success, so removing twice is harmless. card.txt goes before the
    // side files; the other order would for a moment leave a card naming files that no longer
    // exist.
    const QString card = folder + QLatin1String(CardFileName);
    if (!QFile::exists(card)) {
        out(QStringLiteral("no card on the reader"));
        return 0;
    }
    if (!QFile::remove(card))
        return fail({QStringLiteral("cannot remove %1").arg(card)});
    for (const QString& name : sideFiles(folder))
        QFile::remove(folder + name);
    out(QStringLiteral("card taken away"));
    return 0;
}

QString hexBytes(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

void showTextBlock(const QByteArray& text)
{
    const struct {
        const char* label;
        chipblock::Field field;
    } fields[] = {{"name", chipblock::Name},           {"sex", chipblock::Sex},
                  {"nation", chipblock::Nation},       {"birth", chipblock::BirthYear},
                  {"address", chipblock::Address},     {"id", chipblock::IdNumber},
                  {"authority", chipblock::Agency},    {"start", chipblock::ValidFrom},
                  {"end", chipblock::ValidTo}};
    for (const auto& f : fields) {
        // The birth date is spread over three fields of the block, so the year's row is recognised
        // by its offset and month and day are appended: 1985, 03 and 07 print as 19850307.
        QString value = chipField(text, f.field);
        if (f.field.offset == chipblock::BirthYear.offset)
            value += chipField(text, chipblock::BirthMonth) + chipField(text, chipblock::BirthDay);
        out(QStringLiteral("  %1: %2").arg(QLatin1String(f.label), value));
    }
}

void showNewAddresses(const QByteArray& block)
{
    // Each 70-byte slice is read as a field of its own starting at offset 0. A full 280-byte block
    // gives entries at 0, 70, 140 and 210; a tail shorter than an entry is ignored.
    for (qsizetype at = 0; at + NARVOX_NEWADDRESS_ENTRY <= block.size(); at += NARVOX_NEWADDRESS_ENTRY)
        out(QStringLiteral("  new address: %1").arg(chipField(block.mid(at, NARVOX_NEWADDRESS_ENTRY), {0, chipblock::Address.chars})));
}

// Looks at the folder's files directly instead of calling the reader's functions, so it works
// without opening a port. An absent reader or card is a normal state and exits with 0, as do
// problems in the settings, which are only printed; just a card that cannot be loaded gives 1.
int status(const QString& folder)
{
    const DeviceConfig device = loadDevice(folder);
    out(QStringLiteral("device folder: %1").arg(folder));
    if (!device.present) {
        out(QStringLiteral("no reader plugged in (the folder does not exist)"));
        return 0;
    }
    for (const QString& e : device.errors)
        out(QStringLiteral("problem: %1").arg(e));
    QStringList ports;
    for (int p : device.ports)
        ports << QString::number(p);
    out(QStringLiteral("reader: ports %1; security module %2; vendor operations %3")
            .arg(ports.isEmpty() ? QStringLiteral("none") : ports.join(QStringLiteral(", ")),
                 device.sam ? QStringLiteral("yes") : QStringLiteral("no"),
                 device.vendor ? QStringLiteral("yes") : QStringLiteral("no")));
    if (device.firmware)
        out(QStringLiteral("firmware: %1.%2.%3").arg((*device.firmware)[0]).arg((*device.firmware)[1]).arg((*device.firmware)[2]));
    if (device.decoder)
        out(QStringLiteral("photo decoder answers %1").arg(*device.decoder));
    // The counts are only looked up here; takeFault is what uses them up, so showing the status
    // does not spend an injected fault.
    const QMap<QString, int> faults = loadFaults(folder);
    for (auto it = faults.cbegin(); it != faults.cend(); ++it)
        out(QStringLiteral("fault: %1 for the next %2 calls").arg(it.key()).arg(it.value()));

    const QString path = folder + QLatin1String(CardFileName);
    if (!QFile::exists(path)) {
        out(QStringLiteral("no card on the reader"));
        return 0;
    }
    const CardLoad load = loadCard(path);
    if (!load.card) {
        out(QStringLiteral("a card that cannot be read:"));
        for (const QString& e : load.errors)
            out(QStringLiteral("  %1").arg(e));
        return 1;
    }
    const CardImage& card = *load.card;
    switch (card.kind) {
    case CardKind::Identity:
        out(QStringLiteral("identity card:"));
        showTextBlock(card.text);
        showNewAddresses(card.newAddresses);
        out(QStringLiteral("  photo block: %1 bytes").arg(card.photo.size()));
        break;
    case CardKind::Other:
        out(QStringLiteral("other card: data %1").arg(hexBytes(card.data)));
        break;
    case CardKind::Number:
        out(QStringLiteral("card with a number only"));
        break;
    }
    if (!card.serial.isEmpty())
        out(QStringLiteral("  serial: %1").arg(QString::fromLatin1(card.serial)));
    return 0;
}

int inject(const QString& folder, const QString& fault, const QString& countText)
{
    bool ok = false;
    // toInt gives 0 for text that is no number, and a count of 0 removes the fault. Without the
    // check of ok below, a mistyped count would silently clear it.
    const int count = countText.toInt(&ok);
    if (!faultNames().contains(fault))
        return fail({QStringLiteral("unknown fault \"%1\" (known: %2)").arg(fault, faultNames().join(QStringLiteral(", ")))});
    if (!ok || count < 0)
        return fail({QStringLiteral("the count must be a number of calls, not \"%1\"").arg(countText)});
    // Both arguments are checked before this point, so a typing error creates no folder. Injecting
    // into a folder that does not exist yet creates it, and with it a default reader.
    if (!prepareFolder(folder) || !setFault(folder, fault, count))
        return fail({QStringLiteral("cannot write %1%2").arg(folder, QLatin1String(InjectFileName))});
    out(QStringLiteral("%1 for the next %2 calls").arg(fault).arg(count));
    return 0;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The reader's functions, as a program uses them.
int read(const QString& target)
{
    if (!QDir().mkpath(target))
        return fail({QStringLiteral("cannot create %1").arg(target)});
    const QString dir = QDir(target).absolutePath() + u'/';
    // The probing order is 8159, then USB 1001-1016, then serial 1-16, and the first port that
    // opens is used. A reader answering on both 3 and 1001 is therefore read through 1001. As no
    // candidate is 0, port 0 can stand for "none opened" below.
    QList<int> ports{8159};
    for (int p = 1001; p <= 1016; ++p)
        ports << p;
    for (int p = 1; p <= 16; ++p)
        ports << p;
    int port = 0;
    for (int p : ports)
        if (SDT_OpenPort(p) == NARVOX_OK) {
            port = p;
            break;
        }
    if (!port)
        return fail({QStringLiteral("no reader answers on any port")});
    out(QStringLiteral("reader on port %1").arg(port));

    int status = 0;
    unsigned char find[NARVOX_FIND_BUFFER] = {};
    char serial[NARVOX_SERIAL_BUFFER] = {};
    if (SDT_StartFindIDCard(port, find, 0) == NARVOX_CARD_FOUND) {
        unsigned char text[NARVOX_TEXT_BUFFER] = {};
        unsigned char photo[NARVOX_PHOTO_BUFFER] = {};
        unsigned int textLength = 0, photoLength = 0;
        // Selecting has to come before reading, because the read answers only for the card that
        // was selected. The text buffer merely serves as the select call's manageInfo here and
        // gets its real contents from the read.
        int answer = SDT_SelectIDCard(port, text, 0);
        // Up to three reads, repeated only while the reader is busy. With readbusy injected for 2
        // calls the third read succeeds; with 3 the loop ends on NARVOX_BUSY and the card is
        // reported as unreadable. A failed select skips the loop and keeps its own answer.
        for (int i = 0; answer == NARVOX_OK && i < 3; ++i) {
            answer = SDT_ReadBaseMsg(port, text, &textLength, photo, &photoLength, 0);
            if (answer != NARVOX_BUSY)
                break;
        }
        if (answer != NARVOX_OK) {
            status = fail({QStringLiteral("the identity card cannot be read (answer %1)").arg(answer)});
        } else if (photoLength > sizeof photo || textLength > sizeof text) {
            // The lengths are the reader's claims, not a measure of what was copied, and a card
            // file can set them freely. photoLength sizes the array written to photo.wlt below, so
            // a value over 1024 would read past the buffer.
            status = fail({QStringLiteral("the reader gave lengths beyond its buffers (text %1, photo %2)").arg(textLength).arg(photoLength)});
        } else {
            // The block is cut at its fixed 256 bytes whatever textLength says. The buffer started
            // zeroed, so a shorter text from the reader is followed by zeros.
            const QByteArray block(reinterpret_cast<const char*>(text), NARVOX_TEXT_BLOCK);
            out(QStringLiteral("identity card:"));
            showTextBlock(block);
            // New addresses are optional: any answer other than NARVOX_OK, such as
            // NARVOX_NO_NEW_ADDRESS, prints nothing and leaves the exit code alone.
            unsigned char addresses[NARVOX_NEWADDRESS_BUFFER] = {};
            unsigned int addressLength = 0;
            if (SDT_ReadNewAppMsg(port, addresses, &addressLength, 0) == NARVOX_OK)
                showNewAddresses(QByteArray(reinterpret_cast<const char*>(addresses), std::min<int>(int(addressLength), NARVOX_NEWADDRESS_BUFFER)));
            // The decoder takes a file name rather than bytes, so photo.wlt must be written before
            // it is called.
            const QString wltPath = dir + QStringLiteral("photo.wlt");
            if (!writeFile(dir + QStringLiteral("text.bin"), block)
                || !writeFile(wltPath, QByteArray(reinterpret_cast<const char*>(photo), photoLength)))
                return fail({QStringLiteral("cannot write into %1").arg(dir)});
            const int decoded = dewlt(QFile::encodeName(wltPath).constData());
            if (decoded == DEWLT_OK)
                out(QStringLiteral("  photo: %1photo.bmp").arg(dir));
            else
                status = fail({QStringLiteral("the photo decoder answered %1").arg(decoded)});
        }
    } else if (unsigned char vendor[NARVOX_FIND_BUFFER] = {}; Varnel_StartFindIDCard(vendor) == NARVOX_VENDOR_CARD) {
        // The vendor calls take no port number but answer only while some port is open, so they
        // rely on the one opened above. They are tried only when the first search found no
        // identity card.
        unsigned char data[NARVOX_TEXT_BUFFER] = {};
        int length = 0;
        if (Varnel_ReadBaseMsg(data, &length) == NARVOX_VENDOR_DATA && length >= 0)
            out(QStringLiteral("other card: data %1").arg(hexBytes(QByteArray(reinterpret_cast<const char*>(data), std::min<int>(length, NARVOX_TEXT_BUFFER)))));
        else
            status = fail({QStringLiteral("the other card cannot be read")});
    } else {
        // An empty reader is a valid result, so the exit code stays 0.
        out(QStringLiteral("no identity card and no other card"));
    }
    // Has to run before the port is closed, since the call answers 0 without an open port. It
    // works for any kind of card and without a selection; with no card it still succeeds and
    // prints sixteen zeros.
    if (ReadIINSNDN(serial) != 0)
        out(QStringLiteral("  serial: %1").arg(QString::fromLatin1(serial, qstrnlen(serial, sizeof serial))));
    SDT_ClosePort(port);
    return status;
}

// Writes the image as a JPEG that fits the reader's photo block.
int makePhoto(const QImage& image, const QString& target)
{
    // Scaling by expanding makes the image cover the whole photo area, with one side possibly too
    // long, and the copy cuts that surplus equally from both ends. A scaled width 40 pixels over
    // the target starts the cut at x = 20. Nothing is stretched and no border appears.
    QImage photo = image.scaled(DEWLT_PHOTO_WIDTH, DEWLT_PHOTO_HEIGHT, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    photo = photo.copy((photo.width() - DEWLT_PHOTO_WIDTH) / 2, (photo.height() - DEWLT_PHOTO_HEIGHT) / 2, DEWLT_PHOTO_WIDTH, DEWLT_PHOTO_HEIGHT);
    // The largest picture at a good quality that fits; the decoder scales it up again.
    for (const double scale : {1.0, 0.75, 0.5}) {
        // Each size is scaled from the full-size crop, not from the previous candidate, so the
        // losses do not add up.
        const QImage candidate = photo.scaled(photo.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Below quality 25 the blocks show; only the smallest picture goes lower.
        for (int quality = 90; quality >= (scale > 0.5 ? 25 : 10); quality -= 5) {
            // The first result that fits wins, and size counts before quality: full size at
            // quality 25 is preferred to three quarters at 90. The two larger sizes get 14
            // attempts each (90 down to 25), the half size 17 (down to 10). An empty result is a
            // failed encoding and is passed over like one that is too large.
            const QByteArray bytes = jpeg::encode(candidate, quality);
            if (!bytes.isEmpty() && bytes.size() <= wlt::MaxJpegSize) {
                if (!writeFile(target, bytes))
                    return fail({QStringLiteral("cannot write %1").arg(target)});
                out(QStringLiteral("%1: %2 x %3, quality %4, %5 bytes").arg(target).arg(candidate.width()).arg(candidate.height()).arg(quality).arg(bytes.size()));
                return 0;
            }
        }
    }
    return fail({QStringLiteral("the image does not fit the card's photo even at a low quality")});
}

int photo(const QString& source, const QString& target)
{
    // The project's own JPEG decoder goes first; QImage is the fallback for other formats and for
    // whatever that decoder turns down.
    QImage image = jpeg::decodeFile(source);
    if (image.isNull())
        image = QImage(source);
    if (image.isNull())
        return fail({QStringLiteral("%1 is not an image").arg(source)});
    return makePhoto(image, target);
}

// The check digit of an ID number's first 17 digits.
char checkDigit(const QByteArray& digits)
{
    // Needs at least 17 decimal digits, which are weighted, summed and looked up by the remainder
    // modulo 11. For 11010119850307123 the sum is 183, the remainder 7 and the digit "5".
    // Remainder 2 gives "X", the reason the result is a character and not a number.
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (digits[i] - '0') * weights[i];
    return "10X98765432"[sum % 11];
}

QImage samplePortrait()
{
    QImage image(DEWLT_PHOTO_WIDTH, DEWLT_PHOTO_HEIGHT, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Painted from back to front: each shape covers part of the earlier ones, so changing the
    // order would put the neck over the chin or the face over the hair.
    p.setBrush(QColor(40, 50, 90));
    p.drawEllipse(QRect(6, 96, 90, 70)); // shoulders
    p.setBrush(QColor(226, 188, 160));
    p.drawRect(QRect(42, 76, 18, 24)); // neck
    p.drawEllipse(QRect(27, 24, 48, 60)); // face
    p.setBrush(QColor(30, 25, 25));
    // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // chord is the upper half of the ellipse.
    p.drawChord(QRect(25, 16, 52, 44), 0, 180 * 16); // hair
    p.drawEllipse(QRect(39, 48, 6, 4));
    p.drawEllipse(QRect(57, 48, 6, 4));
    p.setBrush(QColor(180, 90, 90));
    p.drawEllipse(QRect(45, 68, 12, 4));
    return image;
}

int sample(const QString& target)
{
    if (!QDir().mkpath(target))
        return fail({QStringLiteral("cannot create %1").arg(target)});
    const QString dir = QDir(target).absolutePath() + u'/';
    const QString photoPath = dir + QStringLiteral("photo.jpg");
    // makePhoto has already printed its own error, so only the exit code is passed on.
    if (makePhoto(samplePortrait(), photoPath) != 0)
        return 1;
    // Digits 7 to 14 repeat the birth date written below, 1985-03-07, so the two should be changed
    // together. The check digit makes it 110101198503071235.
    QByteArray id = "11010119850307123";
    id += checkDigit(id);
    // The photo is named without a folder, and put resolves such names beside the card file, so
    // the sample folder can be moved as a whole.
    const QByteArray card = "# A made-up card holder for the simulated reader.\n"
                            "name = 陈思远\n"
                            "sex = 男\n"
                            "nation = 01\n"
                            "birth = 1985-03-07\n"
                            "address = 北京市东城区示例路88号院3号楼2单元501室\n"
                            "id = " + id + "\n"
                            "authority = 北京市公安局东城分局\n"
                            "start = 2015-06-10\n"
                            "end = 2035-06-10\n"
                            "newaddress = 北京市朝阳区样例街道12号\n"
                            "photo = photo.jpg\n"
                            "serial = A1B2C3D4E5F60718\n";
    if (!writeFile(dir + QStringLiteral("card.txt"), card))
        return fail({QStringLiteral("cannot write %1card.txt").arg(dir)});
    out(QStringLiteral("sample card: %1card.txt").arg(dir));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == u"--device") {
        // The option is handed on through the environment because the reader's functions look up
        // the folder themselves. It must be set before deviceFolder is called, so that this
        // program and the library use the same folder.
        qputenv("NARVOX_DEVICE", QFile::encodeName(QDir(args[1]).absolutePath()));
        args = args.mid(2);
    }
    const QString folder = deviceFolder();
    // value(0) gives an empty string when there are no arguments. Each command below also demands
    // its exact number of arguments; a wrong count falls through to the usage text.
    const QString command = args.value(0);
    const qsizetype n = args.size();
    if (command == u"put" && n == 2)
        return put(folder, args[1]);
    if (command == u"remove" && n == 1)
        return remove(folder);
    if (command == u"status" && n == 1)
        return status(folder);
    if (command == u"inject" && n == 3)
        return inject(folder, args[1], args[2]);
    if (command == u"read" && n == 2)
        return read(args[1]);
    if (command == u"photo" && n == 3)
        return photo(args[1], args[2]);
    if (command == u"sample" && n == 2)
        return sample(args[1]);
    // Asking for help prints to stdout and exits with 0. Giving no command also prints there but
    // exits with 2, like an unknown command, whose usage text goes to stderr.
    std::fputs(Usage, command.isEmpty() || command == u"help" || command == u"--help" ? stdout : stderr);
    return command == u"help" || command == u"--help" ? 0 : 2;
}
