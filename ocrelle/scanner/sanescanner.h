#pragma once
// The scanner layer over SANE: picks the device, sets resolution, colour mode
// and area where the device has those options, reads RGB, gray or three-pass
// frames of depth 1, 8 or 16 into a 24-bit page and reports the device's
// front buttons.
#include "layers.h"
#include "scanner/sanedevice.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ocrelle {

// The models looked for, in this order, after the configured device.
inline constexpr const char* ScannerModels[5] = {"A600", "ORA6 Plus", "Orvane A6", "Orvane Scanner",
                                                 "ORA6+ Series Scanner"};

struct ScannerConfig {
    std::string device; // a SANE device name tried before the models
    std::vector<std::pair<std::string, std::string>> options; // set after the library's own
    bool turnClockwise = true; // how a portrait frame is turned to landscape
};

// OCRELLE_SCANNER (device name), OCRELLE_SCANNER_OPTIONS ("name=value;..."),
// OCRELLE_SCANNER_TURN ("left" for counter-clockwise).
ScannerConfig ScannerConfigFromEnvironment();
std::vector<std::pair<std::string, std::string>> ParseScannerOptions(const std::string& text);

using BackendFactory = std::function<std::unique_ptr<sane::Backend>()>;
std::unique_ptr<Scanner> MakeSaneScanner(BackendFactory backend, std::function<ScannerConfig()> config);
// Over libsane, configured from the environment.
std::unique_ptr<Scanner> MakeSystemScanner();

} // namespace ocrelle
