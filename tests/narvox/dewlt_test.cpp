// The photo decoder: the reader's photo block to photo.bmp, and its failure codes.
#include "dewlt.h"
#include "jpeg.h"
#include "photobitmap.h"
#include "simreader.h"
#include "wlt.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

using testsupport::SimReader;

namespace {

// The SimReader constructor has narvox-card write the sample files, photo.jpg among them. A photo
// that cannot be opened gives an empty array, which wlt::wrap turns into an empty block.
QByteArray samplePhoto(const SimReader& reader)
{
    QFile f(reader.cardsFolder() + QStringLiteral("photo.jpg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed or short write marks the test as failed but still returns the path, so that the call
// can stand inside decode(). The file is closed on return, before the decoder opens it.
QString write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// dewlt takes the path as bytes in the file system's encoding. The temporary array lives until the
// call has returned.
int decode(const QString& path) { return dewlt(QFile::encodeName(path).constData()); }

} // namespace

TEST(Dewlt, DecodesThePhotoBlockIntoA24BitBitmap)
{
    SimReader reader;
    const QString dir = reader.cardsFolder();
    // The decoder is given the path of the block alone and puts photo.bmp in the same folder.
    ASSERT_EQ(decode(write(dir + QStringLiteral("photo.wlt"), wlt::wrap(samplePhoto(reader)))), DEWLT_OK);

    QFile bmp(dir + QStringLiteral("photo.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QByteArray bytes = bmp.readAll();
    // A BMP file starts with a 14-byte file header and a 40-byte info header. The reads at offsets
    // 18, 22 and 28 need these 54 bytes to be there.
    ASSERT_GE(bytes.size(), 54);
    EXPECT_TRUE(bytes.startsWith("BM"));
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 18), DEWLT_PHOTO_WIDTH);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 22), DEWLT_PHOTO_HEIGHT);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24);

    // The sample holder: white background, dark blue shoulders, skin-coloured face.
    const QImage image(dir + QStringLiteral("photo.bmp"));
    ASSERT_EQ(image.size(), QSize(DEWLT_PHOTO_WIDTH, DEWLT_PHOTO_HEIGHT));
    // JPEG is lossy, so colours are compared with a tolerance of less than 40 in each channel: for
    // an expected red of 226, 187 passes and 186 does not.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
    };
    EXPECT_TRUE(near(image.pixelColor(3, 3), Qt::white));
    EXPECT_TRUE(near(image.pixelColor(51, 120), QColor(40, 50, 90)));
    EXPECT_TRUE(near(image.pixelColor(51, 62), QColor(226, 188, 160)));
}

// The decoder's own bitmap writer and reader agree with QImage's byte for
// byte and pixel for pixel, and leave every other file to QImage.
TEST(Dewlt, BitmapFilesAreQImagesOwn)
{
    SimReader reader;
    // The reference: the same image as QImage's own BMP writer stores it.
    const auto qtBmp = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "BMP"));
        return bytes;
    };
    // A row of 37 pixels takes 111 bytes and is padded to 112, since BMP rows end on a multiple of
    // four.
    QImage odd(37, 5, QImage::Format_RGB888); // rows that need padding
    for (int y = 0; y < odd.height(); ++y)
        for (int x = 0; x < odd.width(); ++x)
            odd.setPixel(x, y, qRgb(x * 7, y * 50, (x * y) & 0xFF));
    // The two resolutions differ from each other, so that swapped fields would show.
    QImage dense = odd;
    dense.setDotsPerMeterX(11811);
    dense.setDotsPerMeterY(5905);
    // The smallest image: one pixel of three bytes and one byte of padding.
    const QImage one = odd.copy(0, 0, 1, 1);
    for (const QImage& image : {wlt::photoBitmap(samplePhoto(reader)), odd, dense, one}) {
        SCOPED_TRACE(std::to_string(image.width()) + " x " + std::to_string(image.height()));
        ASSERT_FALSE(image.isNull());
        const QByteArray file = wlt::bitmapFile(image);
        EXPECT_EQ(file, qtBmp(image));
        const QImage mine = wlt::readBitmapFile(file);
        const QImage qts = QImage::fromData(file, "BMP");
        EXPECT_EQ(mine.format(), qts.format());
        EXPECT_EQ(mine, qts);
        // Comparing two QImages does not take the resolution into account, so it is checked apart.
        EXPECT_EQ(mine.dotsPerMeterX(), qts.dotsPerMeterX());
        EXPECT_EQ(mine.dotsPerMeterY(), qts.dotsPerMeterY());
    }
    const QByteArray good = wlt::bitmapFile(odd);
    QByteArray topDown = good;
    // A negative height in the header means rows stored from the top down. The pixel data stays as
    // it was; the changed sign alone must make the reader decline.
    qToLittleEndian<qint32>(-5, topDown.data() + 22);
    for (const QByteArray& other : {good.left(good.size() - 1), topDown, qtBmp(odd.convertToFormat(QImage::Format_Indexed8)),
                                    qtBmp(odd.convertToFormat(QImage::Format_Mono)), QByteArray("BM")})
        EXPECT_TRUE(wlt::readBitmapFile(other).isNull());
    // The writer is as narrow as the reader: it answers a 32-bit image with an empty array instead
    // of converting it.
    EXPECT_TRUE(wlt::bitmapFile(odd.convertToFormat(QImage::Format_RGB32)).isEmpty());
}

TEST(Dewlt, ReplacesAnOldBitmapWholeAndKeepsItsPermissions)
{
    SimReader reader;
    const QString dir = reader.folder() + QStringLiteral("again/");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString bmp = write(dir + QStringLiteral("photo.bmp"), "an old photo");
    const auto kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(bmp, kept));
    ASSERT_EQ(decode(write(dir + QStringLiteral("photo.wlt"), wlt::wrap(samplePhoto(reader)))), DEWLT_OK);
    EXPECT_EQ(QImage(bmp).size(), QSize(DEWLT_PHOTO_WIDTH, DEWLT_PHOTO_HEIGHT));
    // Qt also reports what the current user may do, as ReadUser and WriteUser. These flags were
    // not part of what was set, so they are masked out before the comparison.
    EXPECT_EQ(QFile::permissions(bmp) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), kept);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("photo.bmp"), QStringLiteral("photo.wlt")}));
}

TEST(Dewlt, AnswersFailureCodesAndLeavesNoBitmap)
{
    SimReader reader;
    const QString dir = reader.cardsFolder();
    const QByteArray good = wlt::wrap(samplePhoto(reader));
    QByteArray badCrc = good;
    // Flips four bits of a single byte, so the block keeps its length and the damage must be found
    // from the contents.
    badCrc[badCrc.size() - 5] = char(badCrc[badCrc.size() - 5] ^ 0x55);
    QByteArray badVersion = good;
    // Byte 4 comes right after the four letters NVWL that open a block.
    badVersion[4] = 2;
    // wlt::wrap checks the size and not the contents, so notjpeg.wlt is a well-formed block that
    // fails only when its JPEG is decoded. The blocks one byte short and one byte long show that
    // the length must match exactly.
    struct Case {
        const char* name;
        QByteArray bytes; // null: no file
        int answer;
    } cases[] = {
        {"photo.bin", good, DEWLT_SUFFIX_ERROR},
        {"missing.wlt", QByteArray(), DEWLT_OPEN_ERROR},
        {"empty.wlt", QByteArray(""), DEWLT_FORMAT_ERROR},
        {"random.wlt", QByteArray(1024, '\x5A'), DEWLT_FORMAT_ERROR},
        {"crc.wlt", badCrc, DEWLT_FORMAT_ERROR},
        {"version.wlt", badVersion, DEWLT_FORMAT_ERROR},
        {"short.wlt", good.left(good.size() - 1), DEWLT_FORMAT_ERROR},
        {"long.wlt", good + '\0', DEWLT_FORMAT_ERROR},
        {"notjpeg.wlt", wlt::wrap(QByteArray(500, '\x11')), DEWLT_DECODE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QLatin1String(c.name);
        // QByteArray("") is empty but not null, so empty.wlt is written as a file of no bytes,
        // while missing.wlt is never created.
        if (!c.bytes.isNull())
            write(path, c.bytes);
        // An old bitmap is laid before each call. That it is gone afterwards shows that the
        // decoder removes it on failure, also for a wrong suffix or a missing input, so a caller
        // cannot take the last photo for the new one.
        write(dir + QStringLiteral("photo.bmp"), "an old photo");
        EXPECT_EQ(decode(path), c.answer);
        EXPECT_FALSE(QFile::exists(dir + QStringLiteral("photo.bmp")));
    }

    // photo.bmp cannot be written where a folder of that name stands.
    const QString other = reader.folder() + QStringLiteral("blocked/");
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("photo.bmp")));
    EXPECT_EQ(decode(write(other + QStringLiteral("photo.wlt"), good)), DEWLT_WRITE_ERROR);
    // Hidden entries are listed too, so a temporary file with a leading dot would show. The folder
    // in the way must still be there.
    EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("photo.bmp"), QStringLiteral("photo.wlt")}));
    EXPECT_EQ(dewlt(""), DEWLT_SUFFIX_ERROR);
    EXPECT_EQ(dewlt(nullptr), DEWLT_OPEN_ERROR);
}

TEST(Dewlt, TheReaderCanMakeItFail)
{
    SimReader reader("decoder = -6\n");
    const QString path = write(reader.cardsFolder() + QStringLiteral("photo.wlt"), wlt::wrap(samplePhoto(reader)));
    EXPECT_EQ(decode(path), DEWLT_DEVICE_ERROR);
    // Same block, same path: the setting alone decides, and it is read again for this call.
    reader.setDevice("decoder = none\n");
    EXPECT_EQ(decode(path), DEWLT_OK);
}

TEST(Wlt, WrapRefusesWhatDoesNotFit)
{
    EXPECT_TRUE(wlt::wrap(QByteArray()).isEmpty());
    EXPECT_TRUE(wlt::wrap(QByteArray(wlt::MaxJpegSize + 1, 'x')).isEmpty());
    const QByteArray largest(wlt::MaxJpegSize, 'x');
    // The limit is inclusive: contents of exactly MaxJpegSize fill a block of MaxBlockSize and
    // come back unchanged.
    const QByteArray block = wlt::wrap(largest);
    EXPECT_EQ(block.size(), wlt::MaxBlockSize);
    EXPECT_EQ(wlt::unwrap(block), largest);
}
