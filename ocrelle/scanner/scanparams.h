#pragma once
// What one scan asks of the device: resolution and the scan area (width and
// height in 1/100 inch), plus the two tuning values and the mode of the
// document type, kept so the table stays complete.
namespace ocrelle {

struct ScanParams {
    int dpi = 300;
    int tuneA = 0, tuneB = 15;
    int width = 256, height = 365; // 1/100 inch
    int mode = 0;
    friend bool operator==(const ScanParams&, const ScanParams&) = default;
};

// The row of a document type; only the low 16 bits of the value count.
ScanParams ScanParamsFor(int docType);
// The settings the device is started with when the scanner is opened.
inline constexpr ScanParams OpenScanParams{200, 0, 0, 415, 689, 0};

} // namespace ocrelle
