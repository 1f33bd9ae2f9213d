#include "scanner/sanescanner.h"

#include "imagefile.h"
#include "scanner/scanparams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ocrelle {
namespace {

using namespace sane;

// A device that streams more than this for one page is refused.
constexpr std::size_t MaxPageBytes = std::size_t(512) << 20;
constexpr int MaxFrames = 4;

double fit(const OptionInfo& o, double v)
{
    if (o.min && o.max) {
        v = std::clamp(v, *o.min, *o.max);
        if (o.quant > 0)
            v = *o.min + std::round((v - *o.min) / o.quant) * o.quant;
        return std::min(v, *o.max);
    }
    if (!o.words.empty())
        return *std::min_element(o.words.begin(), o.words.end(),
                                 [v](double a, double b) { return std::abs(a - v) < std::abs(b - v); });
    return v;
}

bool usable(const OptionInfo& o) { return o.active && o.settable && o.type != ValueType::Group; }

int find(const std::vector<OptionInfo>& list, const std::string& name)
{
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i].name == name)
            return int(i);
    return -1;
}

struct FrameData {
    FrameParams params;
    std::vector<uint8_t> bytes;
};

// One sample of a frame as 0..255.
uint8_t sample(const uint8_t* row, int index, int depth, bool gray)
{
    if (depth == 8)
        return row[index];
    if (depth == 16) {
        uint16_t v;
        std::memcpy(&v, row + 2 * index, 2);
        return uint8_t(v >> 8);
    }
    const bool set = row[index / 8] & (0x80 >> (index % 8));
    return gray ? (set ? 0 : 255) : (set ? 255 : 0);
}

int usableLines(const FrameData& f)
{
    const FrameParams& p = f.params;
    const int whole = int(f.bytes.size() / std::size_t(p.bytesPerLine));
    return p.lines >= 0 ? std::min(p.lines, whole) : whole;
}

bool validFrame(const FrameData& f)
{
    const FrameParams& p = f.params;
    if (p.depth != 1 && p.depth != 8 && p.depth != 16)
        return false;
    if (p.pixelsPerLine <= 0 || p.pixelsPerLine > 60000 || p.bytesPerLine <= 0)
        return false;
    const int channels = p.format == Frame::Rgb ? 3 : 1;
    const long long need = (static_cast<long long>(p.pixelsPerLine) * channels * p.depth + 7) / 8;
    return p.bytesPerLine >= need && usableLines(f) > 0;
}

bool assemble(const std::vector<FrameData>& frames, Bitmap& page)
{
    for (const FrameData& f : frames)
        if (!validFrame(f))
            return false;
    const FrameData& first = frames.front();
    const int w = first.params.pixelsPerLine;
    int h = usableLines(first);
    // Source frame and channel for blue, green and red.
    const FrameData* source[3] = {&first, &first, &first};
    int channel[3] = {0, 0, 0};
    int channels = 1;
    bool gray = false;
    if (frames.size() == 1 && first.params.format == Frame::Rgb) {
        channels = 3;
        channel[0] = 2, channel[1] = 1, channel[2] = 0;
    } else if (frames.size() == 1 && first.params.format == Frame::Gray) {
        gray = true;
    } else {
        bool seen[3] = {false, false, false};
        for (const FrameData& f : frames) {
            const int c = f.params.format == Frame::Blue ? 0 : f.params.format == Frame::Green ? 1
                        : f.params.format == Frame::Red  ? 2 : -1;
            if (c < 0 || seen[c] || f.params.pixelsPerLine != w)
                return false;
            seen[c] = true;
            source[c] = &f;
            h = std::min(h, usableLines(f));
        }
        if (!(seen[0] && seen[1] && seen[2]))
            return false;
    }
    page.allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        uint8_t* out = page.row(y);
        for (int c = 0; c < 3; ++c) {
            const FrameData& f = *source[c];
            const uint8_t* in = f.bytes.data() + std::size_t(y) * std::size_t(f.params.bytesPerLine);
            for (int x = 0; x < w; ++x)
                out[3 * x + c] = sample(in, x * channels + channel[c], f.params.depth, gray);
        }
    }
    return true;
}

Bitmap turned(const Bitmap& in, bool clockwise)
{
    Bitmap out;
    out.allocate(in.height, in.width, 24);
    for (int y = 0; y < in.height; ++y) {
        const uint8_t* src = in.row(y);
        for (int x = 0; x < in.width; ++x) {
            const int nx = clockwise ? in.height - 1 - y : y;
            const int ny = clockwise ? x : in.width - 1 - x;
            std::memcpy(out.row(ny) + 3 * nx, src + 3 * x, 3);
        }
    }
    return out;
}

bool truthy(const std::string& s)
{
    return s == "1" || s == "yes" || s == "true" || s == "on";
}

class SaneScanner : public Scanner {
public:
    SaneScanner(BackendFactory backend, std::function<ScannerConfig()> config)
        : makeBackend_(std::move(backend)), config_(std::move(config))
    {
    }
    ~SaneScanner() override { close(); }

    bool open() override
    {
        close();
        const ScannerConfig config = config_ ? config_() : ScannerConfig{};
        backend_ = makeBackend_ ? makeBackend_() : nullptr;
        if (!backend_ || !backend_->init()) {
            backend_.reset();
            return false;
        }
        turnClockwise_ = config.turnClockwise;
        std::vector<std::string> names;
        if (!config.device.empty())
            names.push_back(config.device);
        const std::vector<DeviceInfo> devices = backend_->devices();
        for (const char* model : ScannerModels)
            for (const DeviceInfo& d : devices)
                if (d.model == model)
                    names.push_back(d.name);
        for (const std::string& name : names) {
            device_ = backend_->open(name);
            if (device_ && apply(OpenScanParams)) {
                applyExtra(config.options);
                return true;
            }
            device_.reset();
        }
        close();
        return false;
    }

    void close() override
    {
        device_.reset();
        if (backend_)
            backend_->exit();
        backend_.reset();
    }

    bool scan(const ScanParams& params, Bitmap& page) override
    {
        if (!device_ || !apply(params))
            return false;
        std::vector<FrameData> frames;
        const bool read = readFrames(frames);
        device_->cancel();
        if (!read || !assemble(frames, page))
            return false;
        if (page.height > page.width)
            page = turned(page, turnClockwise_);
        return true;
    }

    int pressedButton() override
    {
        if (!device_)
            return 0;
        const std::vector<OptionInfo> list = device_->options();
        int button = 0;
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (list[i].type != ValueType::Bool || !list[i].hardSelect || !list[i].active)
                continue;
            ++button;
            const std::optional<Value> v = device_->get(int(i));
            if (v && std::holds_alternative<bool>(*v) && std::get<bool>(*v))
                return button;
        }
        return 0;
    }

private:
    // Sets one option where the device has it; false only on a device error.
    bool setWhereOffered(const std::string& name, const Value& value)
    {
        const std::vector<OptionInfo> list = device_->options();
        const int i = find(list, name);
        if (i < 0 || !usable(list[std::size_t(i)]))
            return true;
        const OptionInfo& o = list[std::size_t(i)];
        if (const double* v = std::get_if<double>(&value)) {
            if (o.type != ValueType::Int && o.type != ValueType::Fixed)
                return true;
            return device_->set(i, fit(o, *v));
        }
        if (const std::string* s = std::get_if<std::string>(&value)) {
            if (o.type != ValueType::String
                || (!o.strings.empty() && std::find(o.strings.begin(), o.strings.end(), *s) == o.strings.end()))
                return true;
        }
        return device_->set(i, value);
    }

    // An area edge in the option's unit: millimetres or pixels at the resolution.
    bool setEdge(const std::string& name, int hundredths, int dpi)
    {
        const std::vector<OptionInfo> list = device_->options();
        const int i = find(list, name);
        if (i < 0)
            return true;
        const double v = list[std::size_t(i)].unit == Unit::Pixel ? hundredths * dpi / 100.0 : hundredths * 0.254;
        return setWhereOffered(name, v);
    }

    // The resolution the device took, for an area in pixels.
    int resolutionInUse(int asked)
    {
        const int i = find(device_->options(), "resolution");
        const std::optional<Value> v = i < 0 ? std::nullopt : device_->get(i);
        if (v && std::holds_alternative<double>(*v) && std::get<double>(*v) > 0)
            return int(std::lround(std::get<double>(*v)));
        return asked;
    }

    bool apply(const ScanParams& p)
    {
        if (!setWhereOffered("mode", std::string("Color")) || !setWhereOffered("resolution", double(p.dpi)))
            return false;
        const int dpi = resolutionInUse(p.dpi);
        return setEdge("tl-x", 0, dpi) && setEdge("tl-y", 0, dpi) && setEdge("br-x", p.width, dpi)
               && setEdge("br-y", p.height, dpi);
    }

    // Options of the configuration; one the device lacks or refuses is passed over.
    void applyExtra(const std::vector<std::pair<std::string, std::string>>& options)
    {
        for (const auto& [name, text] : options) {
            const std::vector<OptionInfo> list = device_->options();
            const int i = find(list, name);
            if (i < 0 || !usable(list[std::size_t(i)]))
                continue;
            const OptionInfo& o = list[std::size_t(i)];
            if (o.type == ValueType::Bool)
                device_->set(i, truthy(text));
            else if (o.type == ValueType::Int || o.type == ValueType::Fixed)
                device_->set(i, std::strtod(text.c_str(), nullptr));
            else if (o.type == ValueType::String)
                device_->set(i, text);
        }
    }

    bool readFrames(std::vector<FrameData>& frames)
    {
        std::vector<uint8_t> chunk(std::size_t(1) << 16);
        std::size_t total = 0;
        for (int n = 0; n < MaxFrames; ++n) {
            FrameData f;
            if (!device_->start() || !device_->parameters(f.params))
                return false;
            for (;;) {
                int got = 0;
                const ReadStatus s = device_->read(chunk.data(), int(chunk.size()), got);
                if (s == ReadStatus::Error)
                    return false;
                if (got > 0) {
                    total += std::size_t(got);
                    if (total > MaxPageBytes || got > int(chunk.size()))
                        return false;
                    f.bytes.insert(f.bytes.end(), chunk.begin(), chunk.begin() + got);
                }
                if (s == ReadStatus::Eof)
                    break;
            }
            const bool last = f.params.last;
            frames.push_back(std::move(f));
            if (last)
                return true;
        }
        return false;
    }

    BackendFactory makeBackend_;
    std::function<ScannerConfig()> config_;
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Device> device_;
    bool turnClockwise_ = true;
};

} // namespace

std::vector<std::pair<std::string, std::string>> ParseScannerOptions(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string item = text.substr(start, end - start);
        const std::size_t eq = item.find('=');
        if (eq != std::string::npos && eq > 0)
            out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
        start = end + 1;
    }
    return out;
}

ScannerConfig ScannerConfigFromEnvironment()
{
    ScannerConfig c;
    if (const char* d = std::getenv("OCRELLE_SCANNER"))
        c.device = d;
    if (const char* o = std::getenv("OCRELLE_SCANNER_OPTIONS"))
        c.options = ParseScannerOptions(o);
    if (const char* t = std::getenv("OCRELLE_SCANNER_TURN"))
        c.turnClockwise = std::string(t) != "left";
    return c;
}

std::unique_ptr<Scanner> MakeSaneScanner(BackendFactory backend, std::function<ScannerConfig()> config)
{
    return std::make_unique<SaneScanner>(std::move(backend), std::move(config));
}

std::unique_ptr<Scanner> MakeSystemScanner() { return MakeSaneScanner(sane::SystemBackend, ScannerConfigFromEnvironment); }

} // namespace ocrelle
