// A .set settings exchange file read and checked as the import reads it.
// What the import accepts, the exporter writes so that it is accepted again.
#include "fuzzinput.h"
#include "settings/Settingsexchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = QString::fromStdString(fuzzinput::writeFile("settings.set", data, size));
    const SetFileReading first = ReadSetFile(path, SetFileLimits{});
    if (!first.contents)
        return 0;
    const QByteArray composed = ComposeSetFile(*first.contents);
    const QString again = QString::fromStdString(fuzzinput::writeFile("again.set", composed.toStdString()));
    const SetFileReading second = ReadSetFile(again, SetFileLimits{});
    if (!second.contents || second.contents->users.size() != first.contents->users.size()
        || second.contents->schemaLines != first.contents->schemaLines)
        __builtin_trap();
    return 0;
}
