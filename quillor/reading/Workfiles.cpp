/*
 * Moves images between files and QImage by way of byte arrays in memory. The scan's files are
 * checked on the open descriptor before they are read, the decoder's photo goes to its own reader
 * first. A failure comes back as a null image or false.
 */
#include "Workfiles.h"

#include "Jpegexport.h"
#include "photobitmap.h"

#include <QBuffer>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QImage LoadWorkImage(const QString& path)
{
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_NOFOLLOW makes it
    // fail on a link. fstat then asks the descriptor, so the file checked is the file read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < (qint64(1) << 30)) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        bytes.truncate(done);
    }
    ::close(fd);
    return QImage::fromData(bytes);
}

bool SaveWorkBitmap(const QImage& image, const QString& path)
{
    if (image.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The plain file writer refuses links and other files than regular ones.
    return image.save(&buffer, "BMP") && WriteJpegFile(path, bytes);
}

QImage LoadDecodedPhoto(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const QImage photo = wlt::readBitmapFile(bytes);
    return photo.isNull() ? QImage::fromData(bytes) : photo;
}
