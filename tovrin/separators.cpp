// The two separators the engine takes from WIN.INI.
#include <cstdlib>
#include <fstream>
#include <strings.h>

#include "engine.h"

namespace tovrin {

namespace {

// Removes the carriage return too, which stays on the line because the file is read in binary
// mode.
std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Judges by the first character alone; an empty value or any other character gives 0, meaning no
// separator.
char Separator(const std::string& value)
{
    return (!value.empty() && (value[0] == '.' || value[0] == ',')) ? value[0] : 0;
}

}  // namespace

std::string ReadIniValue(const std::string& path, const std::string& section, const std::string& key,
                         const std::string& fallback)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return fallback;
    std::string line;
    bool inSection = false, seenSection = false;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            if (inSection) return fallback;  // only the first section of the name counts
            const size_t close = t.find(']');
            // For "[intl]" the bracket is at 5, so four characters from position 1 are taken.
            // Without a closing bracket the rest of the line is the name.
            const std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            inSection = !seenSection && strcasecmp(name.c_str(), section.c_str()) == 0;
            seenSection |= inSection;
            continue;
        }
        if (!inSection) continue;
        const size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        // The first matching key wins. A key with nothing after '=' returns an empty value, not
        // the fallback, so "sDecimal=" leads to 0 and not to a comma.
        if (strcasecmp(Trim(t.substr(0, eq)).c_str(), key.c_str()) == 0) {
            // Values keep leading blanks out but a blank value stays blank.
            std::string v = t.substr(eq + 1);
            const size_t a = v.find_first_not_of(" \t");
            return a == std::string::npos ? std::string(v.empty() ? "" : " ") : Trim(v);
        }
    }
    return fallback;
}

void ReadSeparators(SeparatorSettings& s, int language)
{
    s.EngineLanguage = language & 0x1FF;
    s.HyphenA = s.HyphenB = s.HyphenC = '-';
    const char* path = std::getenv("TOVRIN_WIN_INI");
    // An unset or empty variable gives no thousands separator and a decimal comma. A path that
    // cannot be opened ends the same way, through the fallbacks passed below.
    if (!path || !*path) {
        s.Thousands = 0;
        s.Decimal = ',';
    } else {
        s.Thousands = Separator(ReadIniValue(path, "intl", "sThousand", ""));
        s.Decimal = Separator(ReadIniValue(path, "intl", "sDecimal", ","));
    }
    s.AlphabetId = (language == LangHungarian || language == LangPolish) ? EngineAlphabetId : 0;
}

}  // namespace tovrin
