// The simulated reader through its exported functions, driven by the device
// folder and narvox-card as a user or another test drives it.
#include "narvox.h"
#include "simreader.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <functional>
#include <cstring>
#include <thread>
#include <vector>

using testsupport::cardText;
using testsupport::SimReader;

namespace {

// The port on which the reader answers when device.ini names none.
constexpr int Usb = 1001;

// The outcome of one SDT_ReadBaseMsg call. The lengths are those the library reported, so
// photoLength can be larger than the number of bytes held in photo.
struct Read {
    int answer = 0;
    unsigned textLength = 0, photoLength = 0;
    QByteArray text, photo;
};

Read readBase(int port)
{
    unsigned char text[NARVOX_TEXT_BUFFER] = {};
    unsigned char photo[NARVOX_PHOTO_BUFFER] = {};
    Read r;
    r.answer = SDT_ReadBaseMsg(port, text, &r.textLength, photo, &r.photoLength, 0);
    // Takes the full text block whatever textLength says; after a failed call it may hold nothing
    // but the zeros the buffer started with.
    r.text = QByteArray(reinterpret_cast<const char*>(text), NARVOX_TEXT_BLOCK);
    // The reported length may exceed the buffer, as a card can be made to claim 5000 bytes, so the
    // copy stops at the buffer's end.
    r.photo = QByteArray(reinterpret_cast<const char*>(photo), std::min<unsigned>(r.photoLength, NARVOX_PHOTO_BUFFER));
    return r;
}

// What the call writes to the buffer is dropped; the tests look at the answer.
int findCard(int port)
{
    unsigned char buffer[NARVOX_FIND_BUFFER] = {};
    return SDT_StartFindIDCard(port, buffer, 0);
}

int selectCard(int port)
{
    unsigned char buffer[NARVOX_TEXT_BUFFER] = {};
    return SDT_SelectIDCard(port, buffer, 0);
}

// Beside reading addresses, this serves the tests as a check of whether the selected card still
// lies there: NARVOX_NO_NEW_ADDRESS means present without any, NARVOX_CARD_ERROR means gone.
int newAddresses(int port, unsigned* length = nullptr)
{
    unsigned char block[NARVOX_NEWADDRESS_BUFFER] = {};
    unsigned n = 0;
    const int answer = SDT_ReadNewAppMsg(port, block, &n, 0);
    if (length)
        *length = n;
    return answer;
}

// The vendor calls take no port number, unlike the SDT ones.
int vendorFind()
{
    unsigned char buffer[NARVOX_FIND_BUFFER] = {};
    return Varnel_StartFindIDCard(buffer);
}

// Keeps two cases apart: a reader that does not answer gives "(no answer)", while a reader without
// a card answers with sixteen zeros.
QString serial()
{
    char text[NARVOX_SERIAL_BUFFER] = {};
    return ReadIINSNDN(text) ? QString::fromLatin1(text) : QStringLiteral("(no answer)");
}

} // namespace

TEST(Simulator, WithoutDeviceFolderNoReaderAnswers)
{
    SimReader reader; // the folder appears only when a card is laid or a device.ini written
    for (int port : {8159, 1, 16, Usb})
        EXPECT_EQ(SDT_OpenPort(port), NARVOX_PORT_ERROR) << port;
    // Not a receive error: that answer is for a reader that is there but whose module does not
    // reply, as the cases with sam = no show.
    EXPECT_EQ(SDT_GetSAMStatus(Usb, 1), NARVOX_PORT_ERROR);
    EXPECT_EQ(serial(), QStringLiteral("(no answer)"));
    unsigned char version[3] = {};
    EXPECT_EQ(Varnel_Get530Version(version), 0);
}

TEST(Simulator, PortsModuleAndMaxRfFollowDeviceIni)
{
    // The value of maxrfbyte is a port here. With 3, port 3 accepts SDT_SetMaxRFByte and 8159
    // opens but gives a receive error; port 5 is not listed under port, so it fails at each of the
    // three calls.
    struct Case {
        const char* ini;
        int port;
        int open, sam, maxRf;
    } cases[] = {
        {"port = 3, 8159\nmaxrfbyte = 3\n", 3, NARVOX_OK, NARVOX_OK, NARVOX_OK},
        {"port = 3, 8159\nmaxrfbyte = 3\n", 8159, NARVOX_OK, NARVOX_OK, NARVOX_RECEIVE_ERROR},
        {"port = 3, 8159\nmaxrfbyte = 3\n", 5, NARVOX_PORT_ERROR, NARVOX_PORT_ERROR, NARVOX_PORT_ERROR},
        {"port = 1001\nsam = no\nmaxrfbyte = no\n", Usb, NARVOX_OK, NARVOX_RECEIVE_ERROR, NARVOX_RECEIVE_ERROR},
        {"port = none\n", Usb, NARVOX_PORT_ERROR, NARVOX_PORT_ERROR, NARVOX_PORT_ERROR},
        {"", Usb, NARVOX_OK, NARVOX_OK, NARVOX_OK}, // the default reader
    };
    for (const Case& c : cases) {
        SimReader reader;
        // Not passed to the constructor, which writes no device.ini for an empty text. The last
        // case needs the empty file, since without the device folder no reader answers at all.
        reader.setDevice(c.ini);
        SCOPED_TRACE(std::string(c.ini) + " port " + std::to_string(c.port));
        // Asked before SDT_OpenPort and with 1 as the second argument; the test that asks on an
        // opened port passes 0.
        EXPECT_EQ(SDT_GetSAMStatus(c.port, 1), c.sam);
        EXPECT_EQ(SDT_OpenPort(c.port), c.open);
        EXPECT_EQ(SDT_SetMaxRFByte(c.port, 88, 0), c.maxRf);
    }
}

TEST(Simulator, ReadsLaidIdentityCardAndSeesItTakenAway)
{
    SimReader reader;
    ASSERT_EQ(reader.put(cardText({{QStringLiteral("newaddress"), QStringLiteral("北京市朝阳区样例街12号")},
                                   {QStringLiteral("serial"), QStringLiteral("0123456789abcdef")}})),
              0);
    ASSERT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
    EXPECT_EQ(findCard(Usb), NARVOX_CARD_FOUND);
    // Finding a card is not enough for reading it: the order is find, select, read.
    EXPECT_EQ(readBase(Usb).answer, NARVOX_CARD_ERROR) << "a read before the select";
    ASSERT_EQ(selectCard(Usb), NARVOX_OK);
    const Read r = readBase(Usb);
    ASSERT_EQ(r.answer, NARVOX_OK);
    EXPECT_EQ(r.textLength, 256u);
    EXPECT_TRUE(r.photo.startsWith("NVWL"));
    // The text block begins with the name, low byte first: 张 is U+5F20 and gives 20 5F, 三 is
    // U+4E09 and gives 09 4E.
    EXPECT_EQ(r.text.left(4), QByteArray("\x20\x5F\x09\x4E", 4)); // 张三 in UCS-2 LE
    unsigned length = 0;
    EXPECT_EQ(newAddresses(Usb, &length), NARVOX_OK);
    // The address has 12 characters, or 24 bytes. The reported length is that of the whole field,
    // 35 characters of two bytes each.
    EXPECT_EQ(length, 70u);
    // The card file gave the serial in lower case; it is answered in upper case.
    EXPECT_EQ(serial(), QStringLiteral("0123456789ABCDEF"));

    ASSERT_EQ(reader.remove(), 0);
    // The card was selected before it was taken away, so this call must notice the removal without
    // a new find.
    EXPECT_EQ(newAddresses(Usb), NARVOX_CARD_ERROR) << "the watcher sees the card gone";
    EXPECT_EQ(findCard(Usb), NARVOX_NO_CARD);
    EXPECT_EQ(serial(), QStringLiteral("0000000000000000"));
}

TEST(Simulator, LayingACardAgainIsANewCard)
{
    SimReader reader;
    ASSERT_EQ(reader.put(cardText()), 0);
    ASSERT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
    ASSERT_EQ(findCard(Usb), NARVOX_CARD_FOUND);
    ASSERT_EQ(selectCard(Usb), NARVOX_OK);
    EXPECT_EQ(newAddresses(Usb), NARVOX_NO_NEW_ADDRESS) << "present, with nothing to read";
    // The same text is laid a second time. Equal contents do not make it the same card: the
    // selection is lost and reads fail until the next select, which here needs no find before it.
    ASSERT_EQ(reader.put(cardText()), 0);
    EXPECT_EQ(newAddresses(Usb), NARVOX_CARD_ERROR) << "the selected card was taken away";
    EXPECT_EQ(readBase(Usb).answer, NARVOX_CARD_ERROR);
    ASSERT_EQ(selectCard(Usb), NARVOX_OK);
    EXPECT_EQ(readBase(Usb).answer, NARVOX_OK);
}

TEST(Simulator, OtherAndNumberCards)
{
    // SDT_StartFindIDCard finds neither kind of card. The vendor search sees the card of kind
    // other, but only with vendor = yes; a number card shows itself through its serial alone.
    struct Case {
        const char* device;
        QByteArray card;
        int sdtFind, vendorFind;
        const char* serial;
    } cases[] = {
        {"vendor = yes\n", "kind = other\ndata = 01 AB\n", NARVOX_NO_CARD, NARVOX_VENDOR_CARD, "0000000000000000"},
        {"vendor = no\n", "kind = other\ndata = 01 AB\n", NARVOX_NO_CARD, NARVOX_VENDOR_NOTHING, "0000000000000000"},
        {"vendor = yes\n", "kind = number\nserial = 00000000DEADBEEF\n", NARVOX_NO_CARD, NARVOX_VENDOR_NO_CARD, "00000000DEADBEEF"},
    };
    for (const Case& c : cases) {
        // Destroyed at the end of each turn, so NARVOX_DEVICE is free for the next reader and for
        // the one after the loop.
        SimReader reader(c.device);
        SCOPED_TRACE(c.card.toStdString());
        ASSERT_EQ(reader.put(c.card), 0);
        ASSERT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
        EXPECT_EQ(findCard(Usb), c.sdtFind);
        EXPECT_EQ(vendorFind(), c.vendorFind);
        EXPECT_EQ(serial(), QLatin1String(c.serial));
    }

    SimReader reader("vendor = yes\n");
    ASSERT_EQ(reader.put("kind = other\ndata = 01 AB\n"), 0);
    ASSERT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
    unsigned char data[NARVOX_TEXT_BUFFER] = {};
    int length = 0;
    ASSERT_EQ(Varnel_ReadBaseMsg(data, &length), NARVOX_VENDOR_DATA);
    // The card file's data is hexadecimal text: "01 AB" is read back as the two bytes 0x01 and
    // 0xAB.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(data), length), QByteArray("\x01\xAB"));
    ASSERT_EQ(reader.remove(), 0);
    EXPECT_EQ(vendorFind(), NARVOX_VENDOR_NO_CARD) << "the vendor watcher sees the card gone";
}

TEST(Simulator, InjectedFaultsAreUsedUpCallByCall)
{
    SimReader reader("vendor = yes\n");
    ASSERT_EQ(reader.put(cardText()), 0);
    // Each fault has its own count. finderror 2 spoils two SDT searches, and the vendor searches
    // made between them neither use it up nor suffer from it.
    ASSERT_EQ(reader.command({QStringLiteral("inject"), QStringLiteral("finderror"), QStringLiteral("2")}), 0);
    ASSERT_EQ(reader.command({QStringLiteral("inject"), QStringLiteral("readbusy"), QStringLiteral("2")}), 0);
    ASSERT_EQ(reader.command({QStringLiteral("inject"), QStringLiteral("vendorfinderror"), QStringLiteral("1")}), 0);
    ASSERT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
    EXPECT_EQ(findCard(Usb), NARVOX_RECEIVE_ERROR);
    EXPECT_EQ(vendorFind(), NARVOX_VENDOR_ERROR);
    // The fault is spent, and this is the normal answer: an identity card is no card to the vendor
    // search.
    EXPECT_EQ(vendorFind(), NARVOX_VENDOR_NO_CARD);
    EXPECT_EQ(findCard(Usb), NARVOX_RECEIVE_ERROR);
    EXPECT_EQ(findCard(Usb), NARVOX_CARD_FOUND);
    ASSERT_EQ(selectCard(Usb), NARVOX_OK);
    EXPECT_EQ(readBase(Usb).answer, NARVOX_BUSY);
    EXPECT_EQ(readBase(Usb).answer, NARVOX_BUSY);
    EXPECT_EQ(readBase(Usb).answer, NARVOX_OK);
    // With the last count used up, the file of pending faults is gone.
    EXPECT_FALSE(QFile::exists(reader.folder() + QStringLiteral("inject.ini")));
}

TEST(Simulator, ReportedLengthsNeverMakeItWriteBeyondBuffers)
{
    SimReader reader;
    reader.writeCardFile(QStringLiteral("photo.bin"), QByteArray(1024, 'P'));
    // The null value takes photo out so that photoblock can supply the raw bytes. Both lengths are
    // claims that do not fit the data: 5000 for a block of 1024 bytes, 700 for one short address.
    ASSERT_EQ(reader.put(cardText({{QStringLiteral("photo"), QString()},
                                   {QStringLiteral("photoblock"), QStringLiteral("photo.bin")},
                                   {QStringLiteral("photolength"), QStringLiteral("5000")},
                                   {QStringLiteral("newaddress"), QStringLiteral("北京市")},
                                   {QStringLiteral("newaddresslength"), QStringLiteral("700")}})),
              0);
    ASSERT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
    ASSERT_EQ(findCard(Usb), NARVOX_CARD_FOUND);
    ASSERT_EQ(selectCard(Usb), NARVOX_OK);
    // Guard bytes after each buffer the library is given.
    std::vector<unsigned char> text(NARVOX_TEXT_BUFFER + 16, 0xEE), photo(NARVOX_PHOTO_BUFFER + 16, 0xEE),
        addresses(NARVOX_NEWADDRESS_BUFFER + 16, 0xEE);
    unsigned textLength = 0, photoLength = 0, addressLength = 0;
    ASSERT_EQ(SDT_ReadBaseMsg(Usb, text.data(), &textLength, photo.data(), &photoLength, 0), NARVOX_OK);
    ASSERT_EQ(SDT_ReadNewAppMsg(Usb, addresses.data(), &addressLength, 0), NARVOX_OK);
    // The claimed lengths are passed on uncut, so a caller cannot use them as the number of bytes
    // written to its buffer.
    EXPECT_EQ(photoLength, 5000u);
    EXPECT_EQ(addressLength, 700u);
    // The last byte inside the buffer came from the card, so the photo filled it to the end.
    EXPECT_EQ(photo[NARVOX_PHOTO_BUFFER - 1], 'P');
    // back() is the last of the 16 guard bytes. For the photo the first one is checked too, where
    // an overrun by a single byte would land.
    for (const auto* buffer : {&text, &photo, &addresses})
        EXPECT_EQ(buffer->back(), 0xEE);
    EXPECT_EQ(photo[NARVOX_PHOTO_BUFFER], 0xEE);
}

TEST(Simulator, LogsSignalCallsAndAnswersVendorQueries)
{
    SimReader reader("vendor = yes\nfirmware = 1.2.10\nupdate = yes\n");
    // These three calls are logged although no port has been opened.
    HID_BeepLED(1, 1, 100);
    Varnel_BeepLED(1, 1, 50);
    Varnel_SetNewVersion(1);
    EXPECT_EQ(reader.signalLog(), (QStringList{QStringLiteral("HID_BeepLED 1 1 100"), QStringLiteral("Varnel_BeepLED 1 1 50"),
                                               QStringLiteral("Varnel_SetNewVersion 1")}));
    unsigned char version[3] = {};
    EXPECT_EQ(Varnel_Get530Version(version), 1);
    // Each part of 1.2.10 becomes one byte, so 10 is 0x0A and not two digits.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(version), 3), QByteArray("\x01\x02\x0A"));
    EXPECT_EQ(Varnel_Set530Update(), 1);
    EXPECT_EQ(Varnel_SetNewVersion(0), 0) << "no port open";
    ASSERT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
    EXPECT_EQ(Varnel_SetNewVersion(0), NARVOX_VENDOR_VERSION);

    // The new device.ini replaces the old one whole, so update = yes has gone together with the
    // firmware version.
    reader.setDevice("firmware = none\n");
    EXPECT_EQ(Varnel_Get530Version(version), 0);
    EXPECT_EQ(Varnel_Set530Update(), 0);
}

TEST(Simulator, BadSettingsOrCardFilesGiveErrorAnswers)
{
    SimReader reader("port = 1001\ncolour = red\n");
    EXPECT_EQ(SDT_OpenPort(Usb), NARVOX_PORT_ERROR) << "a reader with unknown settings does not answer";
    QString status;
    reader.command({QStringLiteral("status")}, &status);
    EXPECT_TRUE(status.contains(QStringLiteral("unknown key \"colour\""))) << status.toStdString();

    // A card file copied in by hand, bypassing the checks of put.
    reader.setDevice("port = 1001\n");
    // The name has 16 characters, one more than put would let through.
    QFile card(reader.folder() + QStringLiteral("card.txt"));
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.write(cardText({{QStringLiteral("name"), QStringLiteral("一二三四五六七八九十一二三四五六")}}));
    // Closed before the next call, so that the buffered bytes are in the file when the library
    // reads it.
    card.close();
    ASSERT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
    EXPECT_EQ(findCard(Usb), NARVOX_CARD_FOUND) << "something lies on the reader";
    EXPECT_EQ(selectCard(Usb), NARVOX_CARD_ERROR) << "but it is not a card that can be read";
    EXPECT_EQ(readBase(Usb).answer, NARVOX_CARD_ERROR);
}

// Every call sees the device folder as it is now, also when a file keeps its
// size and changes within the same tick of the file clock.
TEST(Simulator, FilesChangedInPlaceAreSeenByTheNextCall)
{
    SimReader reader("sam = yes\n");
    ASSERT_EQ(reader.put(cardText()), 0);
    ASSERT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
    ASSERT_EQ(selectCard(Usb), NARVOX_OK);
    const Read before = readBase(Usb);
    ASSERT_EQ(before.answer, NARVOX_OK);

    // Changes a file in place and insists on the same size, so that size gives no hint of the
    // change. The lambda must return void for ASSERT to work in it, and a failed ASSERT leaves the
    // lambda, not the test.
    const auto rewrite = [](const QString& path, const std::function<void(QByteArray&)>& change) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype size = bytes.size();
        change(bytes);
        ASSERT_EQ(bytes.size(), size);
        // readAll has moved the position to the end; without going back the write would append.
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(bytes), size);
    };
    const QString card = reader.folder() + QStringLiteral("card.txt");
    // Both names take six bytes in UTF-8, so the file keeps its size.
    rewrite(card, [](QByteArray& b) { b.replace(QStringLiteral("张三").toUtf8(), QStringLiteral("李四").toUtf8()); });
    ASSERT_EQ(selectCard(Usb), NARVOX_OK);
    const Read renamed = readBase(Usb);
    ASSERT_EQ(renamed.answer, NARVOX_OK);
    // 李 is U+674E and gives 4E 67, 四 is U+56DB and gives DB 56.
    EXPECT_EQ(renamed.text.left(4), QByteArray("\x4E\x67\xDB\x56", 4)); // 李四 in UCS-2 LE
    EXPECT_EQ(renamed.photo, before.photo);

    // The photo the card file names, changed while the card file stays as it was.
    QFile cardFile(card);
    ASSERT_TRUE(cardFile.open(QIODevice::ReadOnly));
    QString photo;
    // Looks up the photo's file name in the laid card.txt: the text after the equals sign,
    // trimmed, of a line that starts with photo.
    for (const QByteArray& line : cardFile.readAll().split('\n'))
        if (line.startsWith("photo"))
            photo = QString::fromUtf8(line.mid(line.indexOf('=') + 1).trimmed());
    ASSERT_FALSE(photo.isEmpty());
    // One flipped bit, third byte from the end. The read must still answer NARVOX_OK, with a
    // different photo and the same text.
    rewrite(reader.folder() + photo, [](QByteArray& b) { b[b.size() - 3] = char(b[b.size() - 3] ^ 0x01); });
    ASSERT_EQ(selectCard(Usb), NARVOX_OK);
    const Read rephotographed = readBase(Usb);
    ASSERT_EQ(rephotographed.answer, NARVOX_OK);
    EXPECT_NE(rephotographed.photo, before.photo);
    EXPECT_EQ(rephotographed.text, renamed.text);

    EXPECT_EQ(SDT_GetSAMStatus(Usb, 0), NARVOX_OK);
    // The space after no keeps the size: both "sam = yes" and "sam = no " have nine characters.
    rewrite(reader.folder() + QStringLiteral("device.ini"), [](QByteArray& b) { b.replace("sam = yes", "sam = no "); });
    EXPECT_EQ(SDT_GetSAMStatus(Usb, 0), NARVOX_RECEIVE_ERROR);
}

TEST(Simulator, CallsFromSeveralThreadsWhileCardsComeAndGo)
{
    SimReader reader("vendor = yes\n");
    ASSERT_EQ(reader.put(cardText()), 0);
    ASSERT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
    std::atomic<bool> stop{false};
    // The threads count odd answers here, and the test's own thread checks the sum once they have
    // ended.
    std::atomic<int> unexpected{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!stop) {
                const int find = findCard(Usb);
                const int select = selectCard(Usb);
                const Read read = readBase(Usb);
                const int vendor = vendorFind();
                // The card may go or come between any two calls, so a found card may fail at the
                // select and a missing one may be readable a moment later. Each answer is
                // therefore judged alone, against the two it may give. The vendor search has just
                // one right answer, as no vendor card is ever laid.
                if ((find != NARVOX_CARD_FOUND && find != NARVOX_NO_CARD)
                    || (select != NARVOX_OK && select != NARVOX_CARD_ERROR)
                    || (read.answer != NARVOX_OK && read.answer != NARVOX_CARD_ERROR)
                    || (read.answer == NARVOX_OK && read.textLength != 256) || vendor != NARVOX_VENDOR_NO_CARD)
                    ++unexpected;
            }
        });
    for (int i = 0; i < 6; ++i) {
        // EXPECT and not ASSERT: an early return would destroy threads that are still running,
        // which ends the whole program.
        EXPECT_EQ(reader.remove(), 0);
        EXPECT_EQ(reader.put(cardText()), 0);
    }
    // Must come before the joins, as the threads loop until they see it. They use the local
    // variables by reference, so they have to end before the test does.
    stop = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(unexpected, 0);
}
