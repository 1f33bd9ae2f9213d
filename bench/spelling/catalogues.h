// Running text of the machine's message catalogues (/usr/share/locale), as
// words for the spelling benchmarks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace catalogues {

// UTF-8 to code points.
std::u32string Decode(const std::string& utf8);

// Words (UTF-8) of the translations for `locale` ("hu", "it"), in text
// order, at most maxTokens (0: all): letters only, split at everything else,
// accelerator marks and format directives dropped. With apostrophes, an
// apostrophe between letters or after a word stays in it (l'utente, po').
std::vector<std::string> TextTokens(const std::string& locale, size_t maxTokens, bool apostrophes = false);

}  // namespace catalogues
