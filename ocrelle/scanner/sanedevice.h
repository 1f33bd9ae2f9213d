#pragma once
// The few SANE calls the scanner stands on, behind an interface of our own so
// tests can put a device list and an option recorder in place of libsane.
// Option indexes are SANE's own (0 is the option count).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ocrelle::sane {

enum class ValueType { Bool, Int, Fixed, String, Button, Group };
enum class Unit { None, Pixel, Bit, Mm, Dpi, Percent, Microsecond };

struct OptionInfo {
    std::string name;
    ValueType type = ValueType::Int;
    Unit unit = Unit::None;
    int size = 0;            // bytes, for strings
    bool active = true;
    bool settable = true;    // by software
    bool hardSelect = false; // set by the user at the device: a button
    // At most one constraint is filled.
    std::optional<double> min, max;
    double quant = 0;
    std::vector<double> words;
    std::vector<std::string> strings;
};

using Value = std::variant<bool, double, std::string>;

enum class Frame { Gray = 0, Rgb = 1, Red = 2, Green = 3, Blue = 4 };

struct FrameParams {
    Frame format = Frame::Rgb;
    bool last = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0; // -1: not known before the end
    int depth = 8;
};

enum class ReadStatus { Good, Eof, Error };

class Device {
public:
    virtual ~Device() = default; // closes the device
    virtual std::vector<OptionInfo> options() = 0;
    virtual bool set(int index, const Value& value) = 0;
    virtual std::optional<Value> get(int index) = 0;
    virtual bool start() = 0;
    virtual bool parameters(FrameParams& params) = 0;
    virtual ReadStatus read(uint8_t* buffer, int maxLength, int& length) = 0;
    virtual void cancel() = 0;
};

struct DeviceInfo {
    std::string name, vendor, model, type;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool init() = 0;
    virtual void exit() = 0; // after every device it opened is gone
    virtual std::vector<DeviceInfo> devices() = 0;
    virtual std::unique_ptr<Device> open(const std::string& name) = 0;
};

// libsane itself.
std::unique_ptr<Backend> SystemBackend();

} // namespace ocrelle::sane
