/*
 * Gives a test its own simulated reader: a temporary device folder named by NARVOX_DEVICE, and
 * beside it a cards folder with the sample card. The test changes the device folder through
 * setDevice and through runs of the external narvox-card program, while the library's functions
 * answer from it inside the test's own process. The variable and the open ports belong to the
 * whole process, so one SimReader must be gone before the next is made; both its ends close the
 * ports.
 */
#include "simreader.h"

#include "narvox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace testsupport {
namespace {

QStringList logLines(const QString& path)
{
    QFile f(path);
    QStringList lines;
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    // Fields are split at single spaces and kept from the third on, so a date, a time and
    // "HID_BeepLED 1 1 100" become "HID_BeepLED 1 1 100".
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty())
            lines << QString::fromUtf8(line).section(u' ', 2); // after the date and time
    return lines;
}

} // namespace

// folder_ is built from dir_, so dir_ must stay declared before it in the class.
SimReader::SimReader(const QByteArray& deviceIni) : folder_(dir_.file(QStringLiteral("reader")) + u'/')
{
    qputenv("NARVOX_DEVICE", QFile::encodeName(folder_));
    closeAllPorts();
    QDir().mkpath(cardsFolder());
    if (!deviceIni.isEmpty())
        setDevice(deviceIni);
    if (command({QStringLiteral("sample"), cardsFolder()}) != 0)
        throw std::runtime_error("narvox-card cannot write the sample card");
}

SimReader::~SimReader()
{
    // Without the folder the reader answers at once, whatever delay it had.
    QDir(folder_).removeRecursively();
    closeAllPorts();
    qunsetenv("NARVOX_DEVICE");
}

// Replaces device.ini as a whole: a key not given again is gone. The file is closed on return, so
// the next library call finds it complete.
void SimReader::setDevice(const QByteArray& ini) const
{
    QDir().mkpath(folder_);
    QFile f(folder_ + QStringLiteral("device.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ini) != ini.size())
        throw std::runtime_error("cannot write device.ini");
}

int SimReader::command(const QStringList& args, QString* output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(binDir() + QStringLiteral("/narvox-card"), QStringList{QStringLiteral("--device"), folder_} + args);
    if (!p.waitForFinished(60000))
        throw std::runtime_error("narvox-card did not finish");
    if (output)
        *output = QString::fromUtf8(p.readAll());
    // A crash gives -1, which cannot be mistaken for the 1 of a refused card.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString SimReader::writeCardFile(const QString& name, const QByteArray& bytes) const
{
    QFile f(cardsFolder() + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a card file");
    return f.fileName();
}

int SimReader::put(const QByteArray& text, QString* output) const
{
    return command({QStringLiteral("put"), writeCardFile(QStringLiteral("test-card.txt"), text)}, output);
}

int SimReader::remove() const { return command({QStringLiteral("remove")}); }

QStringList SimReader::calls() const { return logLines(folder_ + QStringLiteral("calls.log")); }
QStringList SimReader::signalLog() const { return logLines(folder_ + QStringLiteral("signals.log")); }

QByteArray cardText(const QList<QPair<QString, QString>>& changes)
{
    QList<QPair<QString, QString>> keys{
        {QStringLiteral("name"), QStringLiteral("张三")},
        {QStringLiteral("sex"), QStringLiteral("男")},
        {QStringLiteral("nation"), QStringLiteral("01")},
        {QStringLiteral("birth"), QStringLiteral("19850307")},
        {QStringLiteral("address"), QStringLiteral("北京市东城区景山前街4号")},
        {QStringLiteral("id"), QStringLiteral("110101198503071235")},
        {QStringLiteral("authority"), QStringLiteral("北京市公安局东城分局")},
        {QStringLiteral("start"), QStringLiteral("20100501")},
        {QStringLiteral("end"), QStringLiteral("20300501")},
        {QStringLiteral("photo"), QStringLiteral("photo.jpg")},
    };
    // A known key keeps its place and takes the new value; an unknown one goes to the end.
    for (const auto& change : changes) {
        const QString& key = change.first;
        const QString& value = change.second;
        auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
        if (it == keys.end())
            keys << qMakePair(key, value);
        else
            it->second = value;
    }
    QByteArray text;
    // Null leaves the line out, while an empty value that is not null still writes "key = ".
    for (const auto& [key, value] : keys)
        if (!value.isNull())
            text += key.toUtf8() + " = " + value.toUtf8() + '\n';
    return text;
}

void closeAllPorts()
{
    // Tries 8159, 1 to 16 and 1001 to 1016 without asking which are open.
    SDT_ClosePort(8159);
    for (int p = 1; p <= 16; ++p) {
        SDT_ClosePort(p);
        SDT_ClosePort(1000 + p);
    }
}

} // namespace testsupport
