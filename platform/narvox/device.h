#pragma once
// The device folder of the simulated reader. Its files:
//   device.ini   the reader: ports, security module, vendor operations,
//                firmware, decoder answer, delays, call trace
//   inject.ini   faults for the next calls, counted down as they are used
//   card.txt     the card on the reader (absent: no card), see cardfile.h
//   signals.log  one line per signal call (beeps and the beep mode)
//   calls.log    one line per call with its answer, when device.ini says trace = yes
// No folder means no reader plugged in; a folder without device.ini is the
// default reader (USB port 1001 with a security module).
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace narvox {

inline constexpr char DeviceFileName[] = "device.ini";
inline constexpr char InjectFileName[] = "inject.ini";
inline constexpr char CardFileName[] = "card.txt";
inline constexpr char SignalLogName[] = "signals.log";
inline constexpr char CallLogName[] = "calls.log";

// NARVOX_DEVICE when set, else reader/ in Quillor's program folder; ends with "/".
QString deviceFolder();

struct DeviceConfig {
    bool present = false;          // the folder exists
    QList<int> ports{1001};        // the ports the reader answers on
    bool sam = true;               // security module present
    std::optional<QList<int>> maxRfPorts; // ports where SDT_SetMaxRFByte succeeds; none: all
    bool vendor = false;           // answers the vendor operations
    std::optional<std::array<std::uint8_t, 3>> firmware;
    bool update = false;           // Varnel_Set530Update succeeds
    std::optional<int> decoder;    // the photo decoder answers this instead of decoding
    int delayMs = 0;               // every call takes this long
    bool trace = false;
    QStringList errors;            // problems in device.ini or inject.ini

    // Plugged in with sound settings.
    bool plugged() const { return present && errors.isEmpty(); }
    bool answersOn(int port) const { return plugged() && ports.contains(port); }
    bool acceptsMaxRf(int port) const { return answersOn(port) && (!maxRfPorts || maxRfPorts->contains(port)); }
};

DeviceConfig loadDevice(const QString& folder);

// A commented device.ini for a new device folder, with every key at its default.
QByteArray defaultDeviceText();

// The faults inject.ini may hold.
const QStringList& faultNames();
// The counts in inject.ini, with its problems.
QMap<QString, int> loadFaults(const QString& folder, QStringList* errors = nullptr);
// Takes one from the fault's count; true when there was one to take.
bool takeFault(const QString& folder, const QString& fault);
// Sets a fault's count; 0 removes it. False when inject.ini cannot be written.
bool setFault(const QString& folder, const QString& fault, int count);

// Appends a line to a log of the device folder (nothing without the folder).
void appendLog(const QString& folder, const char* name, const QString& line);

} // namespace narvox
