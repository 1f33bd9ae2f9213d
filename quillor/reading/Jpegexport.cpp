/*
 * Builds file names from settings and card numbers and writes JPEG bytes to them. Both save
 * functions trim their texts, refuse an unusable name, create the folder where that is wanted and
 * pass the path to WriteJpegFile. That function checks the opened file again, since a path can
 * change between an earlier check and the opening. Failures come back as false, without a message.
 */
#include "Jpegexport.h"

#include "jpeg.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int PhotoQuality = 100;

// Covers tabs and line breaks as well as the blank; a full-width blank (U+3000) is kept.
bool isBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

} // namespace

QString TrimmedText(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString NumberForFileName(const QString& number)
{
    QString name;
    for (const QChar c : number) {
        const char16_t u = c.unicode();
        // "AB-12/3" becomes "AB123". Dots go too, so ".." leaves nothing.
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            name += c;
    }
    return name;
}

QString FileInFolder(const QString& folder, const QString& name)
{
    // An empty folder would put the file at the root, so both save functions refuse one before
    // they get here.
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool MakeFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    // A link whose target is missing does not count as existing, so it needs its own test. A link
    // to a folder has already passed above.
    if (info.exists() || info.isSymLink())
        return false;
    return QDir().mkdir(folder);
}

bool IsPhotoFilePath(const QString& path)
{
    // The name is the user's own choice; only what it names is checked.
    if (QFileInfo(path).fileName().isEmpty())
        return false;
    struct stat st {};
    // lstat looks at the link itself rather than its target. A missing parent folder also gives
    // ENOENT and passes, since the caller creates it next.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

bool WriteJpegFile(const QString& path, const QByteArray& bytes)
{
    if (bytes.isEmpty() || path.isEmpty())
        return false;
    // O_NONBLOCK keeps a FIFO from holding the save; the type is checked
    // before anything is truncated.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // One write may take only part of the data: if 60,000 of 100,000 bytes go out, the next turn
    // sends the other 40,000. An interrupted call is repeated, and a result of zero ends the loop
    // as a failure.
    while (ok && left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok) {
            data += written;
            left -= written;
        }
    }
    // Some write errors are reported only on closing, so this result counts as well.
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

bool SavePhotoJpegFile(const QImage& photo, PhotoFileMode mode, const QString& photoPath,
                       const QString& numberFolder, const QString& number)
{
    if (mode == PhotoFileMode::None)
        return true;
    const QByteArray bytes = jpeg::encode(photo, PhotoQuality);
    if (mode == PhotoFileMode::OneFile) {
        const QString path = TrimmedText(photoPath);
        if (!IsPhotoFilePath(path))
            return false;
        // A bare file name gives "." here, which exists and passes MakeFolder.
        const QString folder = QFileInfo(path).path();
        return MakeFolder(folder) && WriteJpegFile(path, bytes);
    }
    const QString folder = TrimmedText(numberFolder);
    const QString name = NumberForFileName(TrimmedText(number));
    if (name.isEmpty() || !MakeFolder(folder))
        return false;
    return WriteJpegFile(FileInFolder(folder, name + QStringLiteral(".jpg")), bytes);
}

bool SaveNumberedImageJpeg(const QImage& image, const QString& folder, const QString& number,
                           int quality, bool createFolder)
{
    const QString dir = TrimmedText(folder);
    const QString name = NumberForFileName(TrimmedText(number));
    if (name.isEmpty() || dir.isEmpty() || image.isNull())
        return false;
    if (createFolder && !MakeFolder(dir))
        return false;
    // The suffix keeps this image apart from a photo saved by number in the same folder:
    // 123all.jpg beside 123.jpg.
    return WriteJpegFile(FileInFolder(dir, name + QStringLiteral("all.jpg")), jpeg::encode(image, quality));
}
