// A passport's two machine-readable lines, as read off the page, into the
// text block: the input holds the two lines, cut at the first line end.
#include "passport/mrzparse.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t cut = text.find('\n');
    const std::string line1 = text.substr(0, cut).c_str();
    const std::string line2 = cut == std::string::npos ? std::string() : std::string(text.substr(cut + 1).c_str());
    RecogTextBlock out;
    std::memset(&out, 0, sizeof out);
    ocrelle::ParseMrzLines(line1.c_str(), line2.c_str(), &out);
    std::string digits = line2;
    ocrelle::FixMrzDigits(digits.data(), int(digits.size()));
    (void)ocrelle::FixedMrzDigits(line2);
    for (auto kind : {ocrelle::MrzDateKind::Expiry, ocrelle::MrzDateKind::Birth})
        (void)ocrelle::MrzDate(line1.substr(0, 6), kind);
    char date[20];
    if (line2.size() >= 6)
        ocrelle::FormatMrzDate(date, line2.c_str());
    return 0;
}
