// The open engine that Lxhu serves: what open builds and close frees, kept
// behind the language-module record of Pelmac's session.
#pragma once

#include <memory>
#include <string>

#include "alphabet.h"
#include "analyse.h"
#include "generator.h"
#include "spellsession.h"

namespace tovrin {

inline constexpr uint32_t EngineMagic = 0x544F5652u;  // "TOVR"

struct Engine {
    uint32_t magic = EngineMagic;
    AlphabetRecord alphabet{};
    Analyser analyser;
    char text[spell::WordTextSize] = {};
    MorphWord word;
    CandidateGenerator generator;
};

// The WIN.INI separators: sThousand and sDecimal of [intl] in the file that
// TOVRIN_WIN_INI names; only "." and "," are taken.
void ReadSeparators(SeparatorSettings& s, int language);
// The value of [section] key in an INI file (names without regard to case),
// or fallback when the file, section or key is missing.
std::string ReadIniValue(const std::string& path, const std::string& section, const std::string& key,
                         const std::string& fallback);

}  // namespace tovrin
