// The device interface over libsane.
#include "sanedevice.h"

#include <sane/sane.h>

#include <cmath>
#include <dlfcn.h>
#include <cstring>

namespace ocrelle::sane {
namespace {

ValueType typeOf(SANE_Value_Type t)
{
    switch (t) {
    case SANE_TYPE_BOOL: return ValueType::Bool;
    case SANE_TYPE_INT: return ValueType::Int;
    case SANE_TYPE_FIXED: return ValueType::Fixed;
    case SANE_TYPE_STRING: return ValueType::String;
    case SANE_TYPE_BUTTON: return ValueType::Button;
    default: return ValueType::Group;
    }
}

Unit unitOf(SANE_Unit u)
{
    switch (u) {
    case SANE_UNIT_PIXEL: return Unit::Pixel;
    case SANE_UNIT_BIT: return Unit::Bit;
    case SANE_UNIT_MM: return Unit::Mm;
    case SANE_UNIT_DPI: return Unit::Dpi;
    case SANE_UNIT_PERCENT: return Unit::Percent;
    case SANE_UNIT_MICROSECOND: return Unit::Microsecond;
    default: return Unit::None;
    }
}

double number(SANE_Word w, bool fixed) { return fixed ? SANE_UNFIX(w) : double(w); }

class SystemDevice : public Device {
public:
    explicit SystemDevice(SANE_Handle h) : handle_(h) {}
    ~SystemDevice() override { sane_close(handle_); }

    std::vector<OptionInfo> options() override
    {
        std::vector<OptionInfo> list;
        SANE_Int count = 0;
        if (sane_control_option(handle_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
            return list;
        for (SANE_Int i = 0; i < count && i < 4096; ++i) {
            OptionInfo info;
            if (const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i)) {
                info.name = d->name ? d->name : "";
                info.type = typeOf(d->type);
                info.unit = unitOf(d->unit);
                info.size = d->size;
                info.active = SANE_OPTION_IS_ACTIVE(d->cap);
                info.settable = SANE_OPTION_IS_SETTABLE(d->cap);
                info.hardSelect = (d->cap & SANE_CAP_HARD_SELECT) != 0;
                const bool fixed = d->type == SANE_TYPE_FIXED;
                if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
                    info.min = number(d->constraint.range->min, fixed);
                    info.max = number(d->constraint.range->max, fixed);
                    info.quant = number(d->constraint.range->quant, fixed);
                } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
                    for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k)
                        info.words.push_back(number(d->constraint.word_list[k], fixed));
                } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
                    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
                        info.strings.emplace_back(*s);
                }
            } else {
                info.type = ValueType::Group;
                info.active = info.settable = false;
            }
            list.push_back(std::move(info));
        }
        return list;
    }

    bool set(int index, const Value& value) override
    {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
        if (!d)
            return false;
        SANE_Int info = 0;
        SANE_Status status = SANE_STATUS_INVAL;
        if (d->type == SANE_TYPE_STRING) {
            if (!std::holds_alternative<std::string>(value) || d->size <= 0)
                return false;
            std::string text = std::get<std::string>(value);
            if (text.size() >= std::size_t(d->size))
                return false;
            std::vector<char> buffer(std::size_t(d->size), '\0');
            std::memcpy(buffer.data(), text.data(), text.size());
            status = sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
        } else if (d->type == SANE_TYPE_BOOL || d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) {
            if (d->size != int(sizeof(SANE_Word)))
                return false; // arrays are not set by the scanner
            double v = 0;
            if (const bool* b = std::get_if<bool>(&value))
                v = *b ? 1 : 0;
            else if (const double* n = std::get_if<double>(&value))
                v = *n;
            else
                return false;
            SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(v)
                          : d->type == SANE_TYPE_BOOL ? (v != 0 ? SANE_TRUE : SANE_FALSE)
                                                       : SANE_Word(std::lround(v));
            status = sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, &w, &info);
        }
        return status == SANE_STATUS_GOOD;
    }

    std::optional<Value> get(int index) override
    {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
        if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0)
            return std::nullopt;
        std::vector<SANE_Word> buffer(std::size_t(d->size) / sizeof(SANE_Word) + 2, 0);
        if (sane_control_option(handle_, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
            return std::nullopt;
        switch (d->type) {
        case SANE_TYPE_BOOL: return Value{buffer[0] == SANE_TRUE};
        case SANE_TYPE_INT: return Value{double(buffer[0])};
        case SANE_TYPE_FIXED: return Value{SANE_UNFIX(buffer[0])};
        case SANE_TYPE_STRING: {
            const char* text = reinterpret_cast<const char*>(buffer.data());
            return Value{std::string(text, strnlen(text, std::size_t(d->size)))};
        }
        default: return std::nullopt;
        }
    }

    bool start() override { return sane_start(handle_) == SANE_STATUS_GOOD; }

    bool parameters(FrameParams& p) override
    {
        SANE_Parameters s{};
        if (sane_get_parameters(handle_, &s) != SANE_STATUS_GOOD)
            return false;
        if (s.format > SANE_FRAME_BLUE)
            return false;
        p.format = Frame(s.format);
        p.last = s.last_frame == SANE_TRUE;
        p.bytesPerLine = s.bytes_per_line;
        p.pixelsPerLine = s.pixels_per_line;
        p.lines = s.lines;
        p.depth = s.depth;
        return true;
    }

    ReadStatus read(uint8_t* buffer, int maxLength, int& length) override
    {
        SANE_Int got = 0;
        const SANE_Status s = sane_read(handle_, buffer, maxLength, &got);
        length = got;
        if (s == SANE_STATUS_EOF)
            return ReadStatus::Eof;
        return s == SANE_STATUS_GOOD ? ReadStatus::Good : ReadStatus::Error;
    }

    void cancel() override { sane_cancel(handle_); }

private:
    SANE_Handle handle_;
};

// libsane keeps its configuration paths until the process ends; unloaded
// together with this library, that memory would be lost. Keep it loaded.
void keepLibsaneLoaded()
{
    static const bool kept = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&sane_init), &info) && info.dli_fname)
            return ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
        return false;
    }();
    (void)kept;
}

class SystemBackendImpl : public Backend {
public:
    bool init() override
    {
        keepLibsaneLoaded();
        SANE_Int version = 0;
        return sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    void exit() override { sane_exit(); }

    std::vector<DeviceInfo> devices() override
    {
        std::vector<DeviceInfo> list;
        const SANE_Device** all = nullptr;
        if (sane_get_devices(&all, SANE_TRUE) != SANE_STATUS_GOOD || !all)
            return list;
        auto text = [](const char* s) { return std::string(s ? s : ""); };
        for (const SANE_Device** d = all; *d; ++d)
            list.push_back({text((*d)->name), text((*d)->vendor), text((*d)->model), text((*d)->type)});
        return list;
    }

    std::unique_ptr<Device> open(const std::string& name) override
    {
        SANE_Handle h = nullptr;
        if (sane_open(name.c_str(), &h) != SANE_STATUS_GOOD || !h)
            return nullptr;
        return std::make_unique<SystemDevice>(h);
    }
};

} // namespace

std::unique_ptr<Backend> SystemBackend() { return std::make_unique<SystemBackendImpl>(); }

} // namespace ocrelle::sane
