#include "atomicfile.h"

#include <QSaveFile>

namespace systemlayer {

bool writeFileAtomically(const QString& path, const QByteArray& contents, bool directWriteFallback)
{
    QSaveFile f(path);
    f.setDirectWriteFallback(directWriteFallback);
    // Unbuffered: a buffered write that fails only when flushed (a full
    // disk) still lets commit() succeed, and the file is replaced cut short.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (f.write(contents) != contents.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace systemlayer
