/*
 * Exercises the saving of photos as JPEG files in a temporary folder. The tests pass a drawn
 * picture to the save functions and then look at the disk, by decoding the file, comparing sizes
 * or listing the folder, so the returned value and the real outcome are both checked. The path and
 * name rules are tested first by themselves, because the file modes build on them: a number is
 * reduced to a file name and joined to a folder, or a given path is trimmed and checked. Every
 * test that touches the disk makes its own TempDir, so none depends on another's files.
 */
#include "reading/Jpegexport.h"

#include "jpeg.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>

#include <sys/stat.h>

namespace {

using testsupport::TempDir;

QImage photo()
{
    QImage image(102, 126, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(30, 30, 40, 60, QColor(90, 60, 40));
    // Draws 42 crossing lines, from (0, 0)-(101, 125) to (0, 123)-(101, 2). They give the encoder
    // fine detail, on which a lower quality shows as a smaller file.
    for (int i = 0; i < 126; i += 3)
        p.drawLine(0, i, 101, 125 - i);
    return image;
}

TEST(JpegExport, TextAndNameRules)
{
    EXPECT_EQ(TrimmedText(QStringLiteral(" \t a b \r\n")), QStringLiteral("a b"));
    EXPECT_EQ(TrimmedText(QStringLiteral("   ")), QString());

    // Left is the number as given, right what is left of it for a file name. ASCII letters and
    // digits stay, while dots, slashes and spaces go, so a path cannot lead out of the folder. An
    // empty result means there is no usable name.
    const std::pair<QString, QString> names[] = {
        {QStringLiteral("11010519491231002X"), QStringLiteral("11010519491231002X")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("etcpasswd")},
        {QStringLiteral("G1234 567"), QStringLiteral("G1234567")},
        {QStringLiteral("证号１２３"), QString()}, // full-width digits are not ASCII
        {QStringLiteral("/"), QString()},
    };
    for (const auto& [number, name] : names)
        EXPECT_EQ(NumberForFileName(number), name) << number.toStdString();

    EXPECT_EQ(FileInFolder(QStringLiteral("/a/b"), QStringLiteral("x.jpg")), QStringLiteral("/a/b/x.jpg"));
    EXPECT_EQ(FileInFolder(QStringLiteral("/a/b/"), QStringLiteral("x.jpg")), QStringLiteral("/a/b/x.jpg"));
}

TEST(JpegExport, PhotoPathMustNameARegularOrNewFile)
{
    TempDir dir;
    const QString existing = dir.write(QStringLiteral("old.jpg"), "x");
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));
    // The link points to a regular file, yet it is expected to be refused: the path itself is
    // examined, not what it leads to.
    QFile::link(existing, dir.file(QStringLiteral("link.jpg")));
    const QString fifo = dir.file(QStringLiteral("pipe.jpg"));
    // Without the pipe the path would name a new file and be accepted, so the test cannot go on if
    // mkfifo fails.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The extension plays no part: a name passes when nothing exists there or a regular file does.
    const std::pair<QString, bool> paths[] = {
        {dir.file(QStringLiteral("last.jpg")), true},
        {dir.file(QStringLiteral("LAST.JPEG")), true},
        {existing, true},
        {dir.file(QStringLiteral("last.png")), true},
        {dir.file(QStringLiteral("last")), true},
        {dir.file(QStringLiteral(".jpg")), true},
        {dir.path() + u'/', false},
        {fifo, false},
        {dir.file(QStringLiteral("folder.jpg")), false},
        {dir.file(QStringLiteral("link.jpg")), false},
    };
    for (const auto& [path, ok] : paths)
        EXPECT_EQ(IsPhotoFilePath(path), ok) << path.toStdString();
}

TEST(JpegExport, OneFileModeOverwritesTheNamedFile)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("photos/last.jpg"));
    // The spaces around the path have to be trimmed and the missing folder "photos" created. The
    // last two arguments, folder and number, are not needed in this mode.
    ASSERT_TRUE(SavePhotoJpegFile(photo(), PhotoFileMode::OneFile, QStringLiteral("  ") + path + u' ', {}, {}));
    const QImage first = jpeg::decodeFile(path);
    ASSERT_EQ(first.size(), QSize(102, 126));

    QImage other = photo();
    other.fill(Qt::black);
    ASSERT_TRUE(SavePhotoJpegFile(other, PhotoFileMode::OneFile, path, {}, {}));
    // The first photo is brown at this point, with a grey value of 67, so a value under 20 shows
    // the second picture. It is not compared with 0 because JPEG is lossy.
    EXPECT_LT(qGray(jpeg::decodeFile(path).pixel(50, 50)), 20);
    EXPECT_EQ(QDir(dir.file(QStringLiteral("photos"))).entryList(QDir::Files).size(), 1);

    // Parent of the folder missing: one level only is created.
    EXPECT_FALSE(SavePhotoJpegFile(photo(), PhotoFileMode::OneFile, dir.file(QStringLiteral("a/b/last.jpg")), {}, {}));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("a"))));
}

TEST(JpegExport, OneFileModeDoesNotFollowALink)
{
    TempDir dir;
    const QString target = dir.write(QStringLiteral("target.jpg"), "keep");
    const QString link = dir.file(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(SavePhotoJpegFile(photo(), PhotoFileMode::OneFile, link, {}, {}));
    EXPECT_EQ(dir.read(QStringLiteral("target.jpg")), QByteArray("keep"));
}

TEST(JpegExport, NumberModeNamesTheFileByTheNumberInsideTheFolder)
{
    TempDir dir;
    const QString folder = dir.file(QStringLiteral("sn"));
    // The folder does not exist yet and is given with a trailing slash; both have to work.
    ASSERT_TRUE(SavePhotoJpegFile(photo(), PhotoFileMode::ByNumber, {}, folder + u'/', QStringLiteral("11010519491231002X")));
    EXPECT_FALSE(jpeg::decodeFile(folder + QStringLiteral("/11010519491231002X.jpg")).isNull());

    ASSERT_TRUE(SavePhotoJpegFile(photo(), PhotoFileMode::ByNumber, {}, folder, QStringLiteral("../../x")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/x.jpg")));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("x.jpg"))));

    // No ASCII letter or digit is left of this number, so the save fails. The two files counted
    // next are those of the saves above.
    EXPECT_FALSE(SavePhotoJpegFile(photo(), PhotoFileMode::ByNumber, {}, folder, QStringLiteral("证号")));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    // With mode None there is nothing to save, which counts as success although a path, a folder
    // and a number are given.
    EXPECT_TRUE(SavePhotoJpegFile(photo(), PhotoFileMode::None, dir.file(QStringLiteral("n.jpg")), folder, QStringLiteral("1")));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("n.jpg"))));
}

TEST(JpegExport, NumberedImageAtItsQuality)
{
    TempDir dir;
    const QString folder = dir.file(QStringLiteral("cards"));
    EXPECT_FALSE(SaveNumberedImageJpeg(photo(), folder, QStringLiteral("123"), 100, false)); // not created
    ASSERT_TRUE(SaveNumberedImageJpeg(photo(), folder, QStringLiteral("123"), 100, true));
    // Taken now because the next save writes to the same name, the number followed by "all.jpg".
    const qint64 best = QFileInfo(folder + QStringLiteral("/123all.jpg")).size();
    ASSERT_TRUE(SaveNumberedImageJpeg(photo(), folder, QStringLiteral("123"), 40, false));
    EXPECT_LT(QFileInfo(folder + QStringLiteral("/123all.jpg")).size(), best);

    // Three reasons to fail even when creating is allowed: two folder levels are missing, the
    // number leaves no name, and the folder is empty.
    EXPECT_FALSE(SaveNumberedImageJpeg(photo(), dir.file(QStringLiteral("a/b")), QStringLiteral("123"), 90, true));
    EXPECT_FALSE(SaveNumberedImageJpeg(photo(), folder, QStringLiteral("--"), 90, true));
    EXPECT_FALSE(SaveNumberedImageJpeg(photo(), QString(), QStringLiteral("123"), 90, true));
}

TEST(JpegExport, OnlyRegularFilesAreWritten)
{
    TempDir dir;
    const QString fifo = dir.file(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(WriteJpegFile(fifo, "data")); // and does not wait for a reader
    EXPECT_FALSE(WriteJpegFile(dir.path(), "data"));
    EXPECT_TRUE(WriteJpegFile(dir.file(QStringLiteral("ok.jpg")), "data"));
    EXPECT_EQ(dir.read(QStringLiteral("ok.jpg")), QByteArray("data"));
}

} // namespace
