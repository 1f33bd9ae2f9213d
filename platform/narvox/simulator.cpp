// The simulated reader behind the exported functions of narvox.h. Each call
// reads the device folder afresh, so a test or a user changes the reader and
// the card on it between any two calls. One lock serialises the calls, as a
// real device answers one request at a time.
#include "narvox.h"

#include "cardfile.h"
#include "device.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace narvox {
namespace {

// Which laid card a file is: putting a card again, even the same one, is a new card.
struct CardStamp {
    // The fields work together: a file system may give a new file the inode number of a deleted
    // one, and then the modification time still tells the cards apart.
    dev_t device = 0;
    ino_t inode = 0;
    long long seconds = 0;
    long nanoseconds = 0;
    off_t size = 0;
    bool operator==(const CardStamp&) const = default;
};

// Lives as long as the process and is touched only while a Call holds callMutex. There is one
// selection for the whole reader, not one for each port.
struct State {
    QSet<int> openPorts;
    std::optional<CardStamp> selected; // the card SDT_SelectIDCard chose
    QString reported;                  // the problems last written to stderr
};

std::mutex callMutex;
State state;

std::optional<CardStamp> stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return CardStamp{st.st_dev, st.st_ino, static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, st.st_size};
}

struct Card {
    std::optional<CardStamp> stamp; // none: no card on the reader
    std::optional<CardImage> image; // none: no card, or a card file with errors
};

// One call of the library: the device as it is now, the lock, the call trace.
class Call {
public:
    // Everything is initialised under the lock, so a call sees one reading of the settings from
    // start to end.
    Call(const char* name, QString args)
        : lock_(callMutex), name_(name), args_(std::move(args)), folder_(deviceFolder()), device_(loadDevice(folder_))
    {
        // The wait happens with the lock held, so calls from other threads queue up behind a slow
        // one.
        if (device_.delayMs > 0)
            QThread::msleep(device_.delayMs);
    }
    // Reporting waits for the end of the call because card problems are known only once the card
    // has been loaded. The lock is still held here, which the shared state needs.
    ~Call() { report(); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    const DeviceConfig& device() const { return device_; }
    const QString& folder() const { return folder_; }

    // Every exported function returns through this, so that the trace line can carry the answer.
    // An unplugged reader, or one with errors in its settings, writes no trace.
    int answer(int code)
    {
        if (device_.trace && device_.plugged())
            appendLog(folder_, CallLogName, QStringLiteral("%1(%2) = %3").arg(QLatin1String(name_), args_).arg(code));
        return code;
    }

    // Unplugging does not remove the port from the set: calls fail while the reader is away and
    // work again once it is back, without a new SDT_OpenPort.
    bool portOpen(int port) const { return state.openPorts.contains(port) && device_.answersOn(port); }
    bool anyPortOpen() const
    {
        return std::any_of(state.openPorts.cbegin(), state.openPorts.cend(), [&](int p) { return device_.answersOn(p); });
    }
    bool vendorReady() const { return device_.vendor && anyPortOpen(); }
    // Asking uses up one count, so callers test it only where the fault should really strike,
    // normally after the port check.
    bool fault(const char* name) const { return device_.plugged() && takeFault(folder_, QLatin1String(name)); }

    const Card& card()
    {
        if (!card_) {
            card_.emplace();
            const QString path = folder_ + QLatin1String(CardFileName);
            // The stamp is taken before the contents are loaded. If the card is replaced in
            // between, a selection keeps the old stamp, and the next read answers with a card
            // error instead of mixing two cards.
            card_->stamp = stampOf(path);
            if (card_->stamp) {
                CardLoad load = loadCard(path);
                problems_ << load.errors;
                card_->image = load.card;
            }
        }
        return *card_;
    }
    // The pointer leads into this Call's own card and is valid only while the Call lives.
    const CardImage* cardOf(CardKind kind)
    {
        const Card& c = card();
        return c.image && c.image->kind == kind ? &*c.image : nullptr;
    }
    // The identity card that was selected, while it is still on the reader.
    const CardImage* selectedCard()
    {
        const CardImage* id = cardOf(CardKind::Identity);
        return id && state.selected && card().stamp == state.selected ? id : nullptr;
    }

private:
    // Problems in the device folder go to stderr once, not on every call.
    void report()
    {
        const QString text = (device_.errors + problems_).join(u'\n');
        if (text == state.reported)
            return;
        state.reported = text;
        if (!text.isEmpty())
            std::fprintf(stderr, "narvox: %s\n", text.toLocal8Bit().constData());
    }

    // The order of these members matters: the lock is taken before the folder is read and released
    // last, and device_ is loaded from folder_.
    std::lock_guard<std::mutex> lock_;
    const char* name_;
    QString args_;
    QString folder_;
    DeviceConfig device_;
    std::optional<Card> card_;
    QStringList problems_;
};

void copyOut(const QByteArray& bytes, unsigned char* to, qsizetype capacity)
{
    // Copies no more than the capacity. Shorter data leaves the rest of the caller's buffer
    // untouched, and no terminator is added.
    std::memcpy(to, bytes.constData(), size_t(std::min(bytes.size(), capacity)));
}

QString numbers(std::initializer_list<int> values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(QStringLiteral(", "));
}

int signal(const char* name, int beep, int led, int duration)
{
    Call call(name, numbers({beep, led, duration}));
    // Signals are logged without asking for an open port, and the answer is 0 in every case.
    appendLog(call.folder(), SignalLogName, QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(name)).arg(beep).arg(led).arg(duration));
    return call.answer(0);
}

} // namespace
} // namespace narvox

using namespace narvox;

extern "C" {

int SDT_OpenPort(int port)
{
    Call call("SDT_OpenPort", numbers({port}));
    if (!call.device().answersOn(port))
        return call.answer(NARVOX_PORT_ERROR);
    state.openPorts.insert(port);
    return call.answer(NARVOX_OK);
}

int SDT_ClosePort(int port)
{
    Call call("SDT_ClosePort", numbers({port}));
    state.openPorts.remove(port);
    // The selection outlives closing one of several ports and is dropped with the last one.
    // Closing a port that was not open also answers NARVOX_OK.
    if (state.openPorts.isEmpty())
        state.selected.reset();
    return call.answer(NARVOX_OK);
}

int SDT_GetSAMStatus(int port, int open)
{
    Call call("SDT_GetSAMStatus", numbers({port, open}));
    // Asks only whether the reader answers on the port, so this works before SDT_OpenPort, unlike
    // the card calls.
    if (!call.device().answersOn(port))
        return call.answer(NARVOX_PORT_ERROR);
    return call.answer(call.device().sam ? NARVOX_OK : NARVOX_RECEIVE_ERROR);
}

int SDT_SetMaxRFByte(int port, unsigned char maxBytes, int open)
{
    Call call("SDT_SetMaxRFByte", numbers({port, maxBytes, open}));
    if (!call.portOpen(port))
        return call.answer(NARVOX_PORT_ERROR);
    return call.answer(call.device().acceptsMaxRf(port) ? NARVOX_OK : NARVOX_RECEIVE_ERROR);
}

int SDT_StartFindIDCard(int port, unsigned char* manageInfo, int open)
{
    Call call("SDT_StartFindIDCard", numbers({port, open}));
    (void)manageInfo;
    if (!call.portOpen(port))
        return call.answer(NARVOX_PORT_ERROR);
    if (call.fault("finderror"))
        return call.answer(NARVOX_RECEIVE_ERROR);
    const Card& card = call.card();
    // A card file with errors is still something on the reader; selecting it fails.
    const bool identity = card.stamp && (!card.image || card.image->kind == CardKind::Identity);
    // A card of another kind counts as no card here, and so does an identity card when the
    // security module is absent.
    return call.answer(identity && call.device().sam ? NARVOX_CARD_FOUND : NARVOX_NO_CARD);
}

int SDT_SelectIDCard(int port, unsigned char* manageInfo, int open)
{
    Call call("SDT_SelectIDCard", numbers({port, open}));
    (void)manageInfo;
    if (!call.portOpen(port))
        return call.answer(NARVOX_PORT_ERROR);
    // The fault is tested first, so it is used up even when there is no card to select. A failed
    // select leaves an earlier selection as it was.
    if (call.fault("selecterror") || !call.device().sam || !call.cardOf(CardKind::Identity))
        return call.answer(NARVOX_CARD_ERROR);
    state.selected = call.card().stamp;
    return call.answer(NARVOX_OK);
}

int SDT_ReadBaseMsg(int port, unsigned char* text, unsigned int* textLength, unsigned char* photo,
                    unsigned int* photoLength, int open)
{
    Call call("SDT_ReadBaseMsg", numbers({port, open}));
    if (!text || !textLength || !photo || !photoLength)
        return call.answer(NARVOX_RECEIVE_ERROR);
    if (!call.portOpen(port))
        return call.answer(NARVOX_PORT_ERROR);
    const CardImage* card = call.selectedCard();
    if (!card)
        return call.answer(NARVOX_CARD_ERROR);
    // Faults come after the card check, so they are not spent on a read that would fail anyway.
    // Busy goes before error: with both set to 2, two reads answer 3 and the next two answer 2.
    if (call.fault("readbusy"))
        return call.answer(NARVOX_BUSY);
    if (call.fault("readerror"))
        return call.answer(NARVOX_RECEIVE_ERROR);
    // The bytes are limited to the buffers, but the lengths reported may be set by the card file:
    // a photoLength of 2000 is passed on although at most 1024 bytes were copied. Callers have to
    // check the lengths themselves.
    copyOut(card->text, text, NARVOX_TEXT_BUFFER);
    copyOut(card->photo, photo, NARVOX_PHOTO_BUFFER);
    *textLength = card->textLength.value_or(unsigned(card->text.size()));
    *photoLength = card->photoLength.value_or(unsigned(card->photo.size()));
    return call.answer(NARVOX_OK);
}

int SDT_ReadNewAppMsg(int port, unsigned char* block, unsigned int* length, int open)
{
    Call call("SDT_ReadNewAppMsg", numbers({port, open}));
    if (!block || !length)
        return call.answer(NARVOX_RECEIVE_ERROR);
    if (!call.portOpen(port))
        return call.answer(NARVOX_PORT_ERROR);
    const CardImage* card = call.selectedCard();
    if (!card)
        return call.answer(NARVOX_CARD_ERROR);
    copyOut(card->newAddresses, block, NARVOX_NEWADDRESS_BUFFER);
    *length = card->newAddressLength.value_or(unsigned(card->newAddresses.size()));
    // The answer follows the reported length, not the bytes: a card file that sets the length to 0
    // gives NARVOX_NO_NEW_ADDRESS even when it holds addresses.
    return call.answer(*length > 0 ? NARVOX_OK : NARVOX_NO_NEW_ADDRESS);
}

int ReadIINSNDN(char* serial)
{
    Call call("ReadIINSNDN", QString());
    if (!serial || !call.anyPortOpen())
        return call.answer(0);
    const Card& card = call.card();
    QByteArray number = card.image ? card.image->serial : QByteArray();
    if (number.isEmpty())
        number = "0000000000000000";
    // At most 17 characters are kept, so the terminator always fits into the 18-byte buffer.
    copyOut(number.left(NARVOX_SERIAL_BUFFER - 1) + '\0', reinterpret_cast<unsigned char*>(serial), NARVOX_SERIAL_BUFFER);
    return call.answer(1);
}

int HID_BeepLED(int beep, int led, int duration) { return signal("HID_BeepLED", beep, led, duration); }

int Varnel_BeepLED(int beep, int led, int duration) { return signal("Varnel_BeepLED", beep, led, duration); }

int Varnel_StartFindIDCard(unsigned char* buffer)
{
    Call call("Varnel_StartFindIDCard", QString());
    (void)buffer;
    if (!call.vendorReady())
        return call.answer(NARVOX_VENDOR_NOTHING);
    if (call.fault("vendorfinderror"))
        return call.answer(NARVOX_VENDOR_ERROR);
    // An identity card on the reader answers NARVOX_VENDOR_NO_CARD, since only the other kind is
    // found this way.
    return call.answer(call.cardOf(CardKind::Other) ? NARVOX_VENDOR_CARD : NARVOX_VENDOR_NO_CARD);
}

int Varnel_ReadBaseMsg(unsigned char* data, int* length)
{
    Call call("Varnel_ReadBaseMsg", QString());
    // Needs no find or select beforehand: it reads whatever card of the other kind lies there at
    // the time of the call.
    const CardImage* card = call.vendorReady() ? call.cardOf(CardKind::Other) : nullptr;
    if (!data || !length || !card)
        return call.answer(0);
    copyOut(card->data, data, NARVOX_TEXT_BUFFER);
    *length = int(card->dataLength.value_or(unsigned(card->data.size())));
    return call.answer(NARVOX_VENDOR_DATA);
}

int Varnel_SetNewVersion(int mode)
{
    Call call("Varnel_SetNewVersion", numbers({mode}));
    // Logged before the vendor check, so the attempt shows up even when the reader does not
    // support it.
    appendLog(call.folder(), SignalLogName, QStringLiteral("Varnel_SetNewVersion %1").arg(mode));
    return call.answer(call.vendorReady() ? NARVOX_VENDOR_VERSION : 0);
}

int Varnel_Get530Version(unsigned char* version)
{
    Call call("Varnel_Get530Version", QString());
    // Needs a plugged reader with a firmware setting, but no open port and no vendor operations.
    // On success exactly three bytes are written.
    if (!version || !call.device().plugged() || !call.device().firmware)
        return call.answer(0);
    std::copy(call.device().firmware->begin(), call.device().firmware->end(), version);
    return call.answer(1);
}

int Varnel_Set530Update(void)
{
    Call call("Varnel_Set530Update", QString());
    return call.answer(call.device().plugged() && call.device().update ? 1 : 0);
}

} // extern "C"
