// schema.ini as the profile layer reads and writes it: the first part of
// the input is the file, the next ones a section, a key and a value.
#include "fuzzinput.h"
#include "profile.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parts = fuzzinput::parts(data, size);
    const std::string path = fuzzinput::writeFile("schema.ini", parts[0]);
    const QString file = QString::fromStdString(path);
    auto part = [&](size_t i, const char* fallback) {
        return i < parts.size() ? QString::fromLocal8Bit(parts[i].data(), qsizetype(parts[i].size()))
                                : QString::fromLatin1(fallback);
    };
    const QString section = part(1, "Setting");
    const QString key = part(2, "FindCardTimerInterval");
    const QString value = part(3, "1000");
    for (const QString& s : profile::sections(file))
        for (const QString& k : profile::keys(file, s))
            (void)profile::readString(file, s, k, QString(), 100);
    (void)profile::readInt(file, section, key, -1);
    // A value that was written reads back as written.
    if (profile::writeString(file, section, key, value)) {
        const QString back = profile::readString(file, section, key, QString(), 1 << 20);
        if (back != value.trimmed() && !(value.size() >= 2 && value.front() == value.back()))
            __builtin_trap();
    }
    (void)profile::deleteKey(file, section, key);
    (void)profile::deleteSection(file, section);
    return 0;
}
