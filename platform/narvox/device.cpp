/*
 * Reads the settings of the simulated reader from a folder and keeps the counters of faults it is
 * to produce. loadDevice() parses the device file over the defaults and checks the fault file, and
 * repeats neither while both hold the same bytes. Faults take another path: takeFault() and
 * setFault() read, change and rewrite their file under a lock file, so several processes can share
 * one folder. The functions that build paths from the folder expect it to end in a slash, as
 * deviceFolder() returns it.
 */
#include "device.h"

#include "keyfile.h"
#include "programfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <mutex>
#include <optional>

namespace narvox {
namespace {

bool validPort(int port)
{
    return port == 8159 || (port >= 1 && port <= 16) || (port >= 1001 && port <= 1016);
}

std::optional<bool> yesNo(const QString& value)
{
    const QString v = value.toLower();
    if (v == u"yes" || v == u"1" || v == u"true")
        return true;
    if (v == u"no" || v == u"0" || v == u"false")
        return false;
    return std::nullopt;
}

std::optional<int> number(const QString& value, int min, int max)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < min || n > max)
        return std::nullopt;
    return n;
}

// "1001, 3" or "none".
std::optional<QList<int>> portList(const QString& value)
{
    // An empty list is a valid answer (none), unlike nullopt, which means the value could not be
    // used. One bad part refuses the whole list, and so does an empty value, which splits into one
    // empty part.
    QList<int> ports;
    if (value.toLower() == u"none")
        return ports;
    for (const QString& part : value.split(u',')) {
        // The range is only a coarse bound; validPort() refuses the gaps in it, such as 17 or
        // 1017.
        const auto port = number(part.trimmed(), 1, 8159);
        if (!port || !validPort(*port))
            return std::nullopt;
        ports << *port;
    }
    return ports;
}

QString devicePath(const QString& folder) { return folder + QLatin1String(DeviceFileName); }

// Changes only the settings that are given correctly; the others keep what config held before.
// With a repeated key the first one counts, even when its value was refused.
void readDeviceFile(const QString& folder, const FileSnapshot& snapshot, DeviceConfig& config)
{
    const KeyFile file = parseKeyFile(devicePath(folder), snapshot);
    config.errors << file.errors;
    QStringList seen;
    for (const KeyEntry& e : file.entries) {
        if (seen.contains(e.key)) {
            config.errors << file.problem(e, QStringLiteral("\"%1\" is given twice").arg(e.key));
            continue;
        }
        seen << e.key;
        const auto bad = [&](const char* expected) {
            config.errors << file.problem(e, QStringLiteral("%1 must be %2, not \"%3\"").arg(e.key, QLatin1String(expected), e.value));
        };
        if (e.key == u"port") {
            if (const auto ports = portList(e.value))
                config.ports = *ports;
            else
                bad("none or a list of 8159, 1-16 and 1001-1016");
        } else if (e.key == u"maxrfbyte") {
            // nullopt stands for success on every port and an empty list for success on none.
            if (const auto all = yesNo(e.value))
                config.maxRfPorts = *all ? std::nullopt : std::optional<QList<int>>(QList<int>{});
            else if (const auto ports = portList(e.value))
                config.maxRfPorts = *ports;
            else
                bad("yes, no or a list of ports");
        } else if (e.key == u"sam" || e.key == u"vendor" || e.key == u"update" || e.key == u"trace") {
            // The conditional chain below picks the member itself to assign to. Its last branch is
            // trace for whatever is left, so a key added to this group needs a branch of its own.
            const auto v = yesNo(e.value);
            if (!v)
                bad("yes or no");
            else
                (e.key == u"sam" ? config.sam : e.key == u"vendor" ? config.vendor : e.key == u"update" ? config.update : config.trace) = *v;
        } else if (e.key == u"firmware") {
            const QStringList parts = e.value.split(u'.');
            std::array<std::uint8_t, 3> version{};
            // Exactly three parts are needed, and the loop stops at the first bad one: 1.2.3 gives
            // {1, 2, 3}, while 1.2 and 1.2.300 are refused. The word none fails this too, so it is
            // tested first.
            bool ok = parts.size() == 3;
            for (qsizetype i = 0; ok && i < 3; ++i) {
                const auto n = number(parts[i], 0, 255);
                ok = n.has_value();
                if (ok)
                    version[size_t(i)] = std::uint8_t(*n);
            }
            if (e.value.toLower() == u"none")
                config.firmware.reset();
            else if (ok)
                config.firmware = version;
            else
                bad("none or major.minor.build, each 0-255");
        } else if (e.key == u"decoder") {
            const auto code = number(e.value, -1000, 1000);
            if (e.value.toLower() == u"none")
                config.decoder.reset();
            else if (code && *code != 1)
                config.decoder = *code;
            else
                bad("none or a failure code other than 1");
        } else if (e.key == u"delay") {
            if (const auto ms = number(e.value, 0, 10000))
                config.delayMs = *ms;
            else
                bad("a number of milliseconds, 0-10000");
        } else {
            config.errors << file.problem(e, QStringLiteral("unknown key \"%1\"").arg(e.key));
        }
    }
}

QString injectPath(const QString& folder) { return folder + QLatin1String(InjectFileName); }

// Good entries are returned even when others are wrong. Problems are dropped when errors is null,
// and a name given twice keeps its last good count.
QMap<QString, int> parseFaults(const KeyFile& file, QStringList* errors)
{
    QMap<QString, int> counts;
    QStringList problems = file.errors;
    for (const KeyEntry& e : file.entries) {
        const auto n = number(e.value, 0, 1000000);
        if (!faultNames().contains(e.key))
            problems << file.problem(e, QStringLiteral("unknown fault \"%1\" (known: %2)").arg(e.key, faultNames().join(u", ")));
        else if (!n)
            problems << file.problem(e, QStringLiteral("%1 must be a count of calls, not \"%2\"").arg(e.key, e.value));
        else
            counts[e.key] = *n;
    }
    if (errors)
        *errors << problems;
    return counts;
}

// The device as last loaded, with the files it came from: every call of the
// reader loads the device, and the files seldom change between two calls.
struct KeptDevice {
    QString folder;
    FileSnapshot device;
    FileSnapshot inject;
    DeviceConfig config;
};

QByteArray faultText(const QMap<QString, int>& counts)
{
    QByteArray text = "# Faults for the next calls of the simulated reader, counted down as they are used.\n";
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > 0)
            text += it.key().toUtf8() + " = " + QByteArray::number(it.value()) + '\n';
    return text;
}

// Changes inject.ini under a lock shared with other processes.
template <typename Change>
bool changeFaults(const QString& folder, Change change)
{
    // Reading, changing and writing all happen under this lock; otherwise two processes could both
    // read a count of 1 and both take that last fault.
    QLockFile lock(folder + QStringLiteral(".lock"));
    if (!lock.tryLock(2000))
        return false;
    QMap<QString, int> counts = loadFaults(folder);
    // A change that declines leaves the file alone and still counts as success.
    if (!change(counts))
        return true;
    bool any = false;
    for (int n : std::as_const(counts))
        any = any || n > 0;
    // With no fault left the file is removed, not written empty, which lets takeFault() end early
    // without the lock. A file that is already gone is a success.
    if (!any)
        return !QFile::exists(injectPath(folder)) || QFile::remove(injectPath(folder));
    return writeFileAtomically(injectPath(folder), faultText(counts));
}

} // namespace

// Both returns end in a slash, as file names are simply appended. A relative NARVOX_DEVICE is
// taken from the current directory: sim under /tmp becomes /tmp/sim/.
QString deviceFolder()
{
    QString dir = qEnvironmentVariable("NARVOX_DEVICE");
    if (dir.isEmpty())
        return systemlayer::programFolder() + QStringLiteral("reader/");
    dir = QDir(dir).absolutePath();
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

DeviceConfig loadDevice(const QString& folder)
{
    DeviceConfig config;
    config.present = QFileInfo(folder).isDir();
    if (!config.present)
        return config;
    FileSnapshot device = snapshotFile(devicePath(folder), MaxKeyFileSize);
    FileSnapshot inject = snapshotFile(injectPath(folder), MaxKeyFileSize);
    static std::mutex mutex;
    static std::optional<KeptDevice> kept;
    std::lock_guard lock(mutex);
    // The same bytes give the same reader.
    if (kept && kept->folder == folder && kept->device == device && kept->inject == inject)
        return kept->config;
    readDeviceFile(folder, device, config);
    // Only the messages are wanted here; takeFault() reads the counts afresh, since they change as
    // faults are used.
    parseFaults(parseKeyFile(injectPath(folder), inject), &config.errors);
    // The snapshots are moved, so this has to come after both parsers have used them.
    kept = KeptDevice{folder, std::move(device), std::move(inject), config};
    return config;
}

QByteArray defaultDeviceText()
{
    // These values must agree with the defaults in DeviceConfig, and the keys with those
    // readDeviceFile() knows.
    return "# The simulated card reader. Every key may be left out; the values shown are the defaults.\n"
           "# Ports the reader answers on: none, or a list of 8159, 1-16 (serial) and 1001-1016 (USB).\n"
           "port = 1001\n"
           "# A security module is present (identity cards can be read).\n"
           "sam = yes\n"
           "# SDT_SetMaxRFByte succeeds: yes, no, or a list of the ports where it does.\n"
           "maxrfbyte = yes\n"
           "# The reader answers the vendor operations (other cards, beeps, card-number mode).\n"
           "vendor = no\n"
           "# Firmware version for Varnel_Get530Version (major.minor.build), or none.\n"
           "firmware = none\n"
           "# Varnel_Set530Update succeeds.\n"
           "update = no\n"
           "# The photo decoder answers this failure code instead of decoding, or none.\n"
           "decoder = none\n"
           "# Every call takes this many milliseconds.\n"
           "delay = 0\n"
           "# Every call and its answer goes to calls.log.\n"
           "trace = no\n";
}

const QStringList& faultNames()
{
    static const QStringList names{QStringLiteral("finderror"), QStringLiteral("vendorfinderror"),
                                   QStringLiteral("selecterror"), QStringLiteral("readbusy"),
                                   QStringLiteral("readerror")};
    return names;
}

QMap<QString, int> loadFaults(const QString& folder, QStringList* errors)
{
    return parseFaults(readKeyFile(injectPath(folder)), errors);
}

bool takeFault(const QString& folder, const QString& fault)
{
    // When no faults are waiting, this test spares the call the lock file. The count is read again
    // under the lock, as another process may change it in between.
    if (!QFile::exists(injectPath(folder)))
        return false;
    bool taken = false;
    changeFaults(folder, [&](QMap<QString, int>& counts) {
        auto it = counts.find(fault);
        // A count of 2 becomes 1, and a 1 becomes 0 and is dropped from the file. If the lock
        // cannot be had this code does not run, and the answer is that no fault is due.
        if (it == counts.end() || it.value() <= 0)
            return false;
        --it.value();
        taken = true;
        return true;
    });
    return taken;
}

// Replaces the count and does not add to it; 0 clears the fault. The name must be one of
// faultNames() and the count at most 1000000, or the entry is refused when the file is read back.
bool setFault(const QString& folder, const QString& fault, int count)
{
    return changeFaults(folder, [&](QMap<QString, int>& counts) {
        counts[fault] = count;
        return true;
    });
}

void appendLog(const QString& folder, const char* name, const QString& line)
{
    QFile f(folder + QLatin1String(name));
    // Without the folder, or when the file cannot be opened, the line is dropped silently, so
    // callers get no sign of it.
    if (!QFileInfo(folder).isDir() || !f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")).toUtf8() + line.toUtf8() + '\n');
}

} // namespace narvox
