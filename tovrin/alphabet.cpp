// The alphabet tables and the alphabet record.
#include "alphabet.h"

#include <cstring>

namespace tovrin {

namespace {

// Bytes 80-FF of the engine alphabet.
constexpr EngineLetter kEngine[128] = {
    {0, 0, 0},  // 80 
    {0, 0, 0},  // 81 
    {0, 0, 0},  // 82 
    {0, 0, 0},  // 83 
    {0, 0, 0},  // 84 
    {0, 0, 0},  // 85 
    {0, 0, 0},  // 86 
    {0, 0, 0},  // 87 
    {0, 0, 0},  // 88 
    {0, 0, 0},  // 89 
    {0, 0, 0},  // 8A 
    {0, 0, 0},  // 8B 
    {0, 0, 0},  // 8C 
    {0, 0, 0},  // 8D 
    {0, 0, 0},  // 8E 
    {0, 0, 0},  // 8F 
    {0, 0, 0},  // 90 
    {0x0104, 'A', 15},  // 91 Ą
    {0, 0, 0},  // 92 
    {0x0141, 'L', 12},  // 93 Ł
    {0, 0, 0},  // 94 
    {0x013D, 'L', 7},  // 95 Ľ
    {0x015A, 'S', 1},  // 96 Ś
    {0, 0, 0},  // 97 
    {0, 0, 0},  // 98 
    {0x0160, 'S', 7},  // 99 Š
    {0x015E, 'S', 14},  // 9A Ş
    {0x0164, 'T', 7},  // 9B Ť
    {0x0179, 'Z', 1},  // 9C Ź
    {0, 0, 0},  // 9D 
    {0x017D, 'Z', 7},  // 9E Ž
    {0x017B, 'Z', 10},  // 9F Ż
    {0, 0, 0},  // A0 
    {0, 0, 0},  // A1 
    {0, 0, 0},  // A2 
    {0, 0, 0},  // A3 
    {0, 0, 0},  // A4 
    {0, 0, 0},  // A5 
    {0, 0, 0},  // A6 
    {0, 0, 0},  // A7 
    {0, 0, 0},  // A8 
    {0, 0, 0},  // A9 
    {0, 0, 0},  // AA 
    {0, 0, 0},  // AB 
    {0, 0, 0},  // AC 
    {0, 0, 0},  // AD 
    {0, 0, 0},  // AE 
    {0, 0, 0},  // AF 
    {0, 0, 0},  // B0 
    {0x0105, 'a', 15},  // B1 ą
    {0, 0, 0},  // B2 
    {0x0142, 'l', 12},  // B3 ł
    {0, 0, 0},  // B4 
    {0x013E, 'l', 7},  // B5 ľ
    {0x015B, 's', 1},  // B6 ś
    {0, 0, 0},  // B7 
    {0, 0, 0},  // B8 
    {0x0161, 's', 7},  // B9 š
    {0x015F, 's', 14},  // BA ş
    {0x0165, 't', 7},  // BB ť
    {0x017A, 'z', 1},  // BC ź
    {0, 0, 0},  // BD 
    {0x017E, 'z', 7},  // BE ž
    {0x017C, 'z', 10},  // BF ż
    {0x0154, 'R', 1},  // C0 Ŕ
    {0x00C1, 'A', 1},  // C1 Á
    {0x00C2, 'A', 6},  // C2 Â
    {0x0102, 'A', 8},  // C3 Ă
    {0x00C4, 'A', 2},  // C4 Ä
    {0x0139, 'L', 1},  // C5 Ĺ
    {0x0106, 'C', 1},  // C6 Ć
    {0x00C7, 'C', 14},  // C7 Ç
    {0x010C, 'C', 7},  // C8 Č
    {0x00C9, 'E', 1},  // C9 É
    {0x0118, 'E', 15},  // CA Ę
    {0x00CB, 'E', 2},  // CB Ë
    {0x011A, 'E', 7},  // CC Ě
    {0x00CD, 'I', 1},  // CD Í
    {0x00CE, 'I', 6},  // CE Î
    {0x010E, 'D', 7},  // CF Ď
    {0x0110, 'D', 12},  // D0 Đ
    {0x0143, 'N', 1},  // D1 Ń
    {0x0147, 'N', 7},  // D2 Ň
    {0x00D3, 'O', 1},  // D3 Ó
    {0x00D4, 'O', 6},  // D4 Ô
    {0x0150, 'O', 3},  // D5 Ő
    {0x00D6, 'O', 2},  // D6 Ö
    {0, 0, 0},  // D7 
    {0x0158, 'R', 7},  // D8 Ř
    {0x016E, 'U', 9},  // D9 Ů
    {0x00DA, 'U', 1},  // DA Ú
    {0x0170, 'U', 3},  // DB Ű
    {0x00DC, 'U', 2},  // DC Ü
    {0x00DD, 'Y', 1},  // DD Ý
    {0x0162, 'T', 14},  // DE Ţ
    {0x00DF, 's', 17},  // DF ß
    {0x0155, 'r', 1},  // E0 ŕ
    {0x00E1, 'a', 1},  // E1 á
    {0x00E2, 'a', 6},  // E2 â
    {0x0103, 'a', 8},  // E3 ă
    {0x00E4, 'a', 2},  // E4 ä
    {0x013A, 'l', 1},  // E5 ĺ
    {0x0107, 'c', 1},  // E6 ć
    {0x00E7, 'c', 14},  // E7 ç
    {0x010D, 'c', 7},  // E8 č
    {0x00E9, 'e', 1},  // E9 é
    {0x0119, 'e', 15},  // EA ę
    {0x00EB, 'e', 2},  // EB ë
    {0x011B, 'e', 7},  // EC ě
    {0x00ED, 'i', 1},  // ED í
    {0x00EE, 'i', 6},  // EE î
    {0x010F, 'd', 7},  // EF ď
    {0x0111, 'd', 12},  // F0 đ
    {0x0144, 'n', 1},  // F1 ń
    {0x0148, 'n', 7},  // F2 ň
    {0x00F3, 'o', 1},  // F3 ó
    {0x00F4, 'o', 6},  // F4 ô
    {0x0151, 'o', 3},  // F5 ő
    {0x00F6, 'o', 2},  // F6 ö
    {0, 0, 0},  // F7 
    {0x0159, 'r', 7},  // F8 ř
    {0x016F, 'u', 9},  // F9 ů
    {0x00FA, 'u', 1},  // FA ú
    {0x0171, 'u', 3},  // FB ű
    {0x00FC, 'u', 2},  // FC ü
    {0x00FD, 'y', 1},  // FD ý
    {0x0163, 't', 14},  // FE ţ
    {0, 0, 0},  // FF
};

struct CodeLetter {
    uint8_t code;
    char16_t letter;
};

// Hungarian: code page 437 with eight positions replaced.
constexpr CodeLetter kHungarian[] = {
    {0xA0, u'á'}, {0x84, u'ä'}, {0x82, u'é'}, {0xA1, u'í'}, {0xA2, u'ó'}, {0x94, u'ö'}, {0x93, u'ő'},
    {0xA3, u'ú'}, {0x81, u'ü'}, {0x96, u'ű'}, {0x8F, u'Á'}, {0x8E, u'Ä'}, {0x90, u'É'}, {0x8D, u'Í'},
    {0x95, u'Ó'}, {0x99, u'Ö'}, {0xA7, u'Ő'}, {0x97, u'Ú'}, {0x9A, u'Ü'}, {0x98, u'Ű'},
};
// Polish: code page 852.
constexpr CodeLetter kPolish[] = {
    {0xA5, u'ą'}, {0xA0, u'á'}, {0x86, u'ć'}, {0xA9, u'ę'}, {0x82, u'é'}, {0x88, u'ł'}, {0xE4, u'ń'},
    {0xA2, u'ó'}, {0x94, u'ö'}, {0x98, u'ś'}, {0x81, u'ü'}, {0xAB, u'ź'}, {0xBE, u'ż'}, {0xA4, u'Ą'},
    {0xB5, u'Á'}, {0x8F, u'Ć'}, {0xA8, u'Ę'}, {0x90, u'É'}, {0x9D, u'Ł'}, {0xE3, u'Ń'}, {0xE0, u'Ó'},
    {0x99, u'Ö'}, {0x97, u'Ś'}, {0x9A, u'Ü'}, {0x8D, u'Ź'}, {0xBD, u'Ż'},
};

struct ReadingSpec {
    uint8_t character;  // 0: a slot without a character, never used
    const char* text;   // UTF-8
    int flag;
};
constexpr ReadingSpec kHungarianReadings[] = {
    {'%', "százalék", 1}, {'*', "csillag", 0}, {'$', "dollár", 1}, {0x89, "ezrelék", 1},
    {0xB0, "fok", 1}, {0x97, "paragrafus", 0}, {0, "cent", 1}, {0, "font", 1}, {0, "yen", 1},
    {0, "negyed", 1}, {0, "ketted", 1}, {0, "fél", 1}, {0, "negyed", 1},
};
constexpr ReadingSpec kPolishReadings[] = {{'%', "procent", 1}, {'%', "procen", 1}};

bool IsVowelBase(char base, int language)
{
    switch (base | 0x20) {
    case 'a': case 'e': case 'i': case 'o': case 'u': return true;
    case 'y': return language != LangHungarian;
    default: return false;
    }
}

uint32_t LetterClass(char base, bool upper, int language)
{
    return AlLetter | (upper ? AlUpper : AlLower) | (IsVowelBase(base, language) ? AlVowel : AlConsonant);
}

void Mark(uint32_t cls[256], std::initializer_list<int> bytes, uint32_t bits)
{
    for (int b : bytes) cls[b] |= bits;
}

}  // namespace

const EngineLetter& EngineLetterAt(uint8_t byte)
{
    return kEngine[byte & 0x7F];
}

int BuildAlphabet(AlphabetRecord& a, const SeparatorSettings& s)
{
    if (s.AlphabetId != EngineAlphabetId) return -1915;
    const int language = s.EngineLanguage;
    const CodeLetter* letters = nullptr;
    size_t letterCount = 0;
    const ReadingSpec* readings = nullptr;
    size_t readingCount = 0;
    if (language == LangHungarian) {
        letters = kHungarian, letterCount = std::size(kHungarian);
        readings = kHungarianReadings, readingCount = std::size(kHungarianReadings);
    } else if (language == LangPolish) {
        letters = kPolish, letterCount = std::size(kPolish);
        readings = kPolishReadings, readingCount = std::size(kPolishReadings);
    } else {
        return -1914;
    }
    for (int i = 0; i < 256; ++i) {
        a.upper[i] = a.lower[i] = a.toLanguage[i] = a.toEngine[i] = static_cast<uint8_t>(i);
        a.cls[i] = 0;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        a.upper[c] = static_cast<uint8_t>(c - 32);
        a.lower[c - 32] = static_cast<uint8_t>(c);
        a.cls[c] = LetterClass(static_cast<char>(c), false, language);
        a.cls[c - 32] = LetterClass(static_cast<char>(c), true, language);
    }
    for (int c = '0'; c <= '9'; ++c) a.cls[c] = AlDigit;
    Mark(a.cls, {',', ':', ';', '!', '?', '.'}, AlPunct);
    Mark(a.cls, {'!', '?', '.'}, AlSentenceEnd);
    Mark(a.cls, {'.'}, AlFullStop);
    Mark(a.cls, {'/'}, AlSlash);
    Mark(a.cls, {'-'}, AlHyphen | AlDash);
    Mark(a.cls, {'+', 0x8A}, AlPlus);
    Mark(a.cls, {'(', '<', '[', '{', '"', '`', '\'', 0x82, 0x84, 0x86, 0x87, 0x8B, 0xA1, 0xA3, 0xA9, 0xAB, 0xAC},
         AlOpens);
    Mark(a.cls, {')', '>', ']', '}', '"', '\'', 0x8E, 0x8F, 0xA2, 0xA4, 0xAE, 0xAF}, AlCloses);
    Mark(a.cls, {'(', ')', '<', '>', '[', ']', '{', '}', 0x8B, 0x8F, 0xAB, 0xAF}, AlBracket);
    Mark(a.cls, {'"', 0x82, 0x84, 0xA1, 0xA2, 0xA3, 0xA4}, AlDoubleQuote);
    Mark(a.cls, {'`', '\''}, AlQuote);
    Mark(a.cls, {0x85}, AlEllipsis);
    a.cls[0x8C] = AlMark8C;
    a.cls[0x8D] = AlMark8D;
    a.cls[0x90] = AlMark90;

    for (int d = 0x80; d <= 0xFF; ++d) {
        const EngineLetter& l = kEngine[d - 0x80];
        a.toLanguage[d] = 0;
        if (!l.Base) continue;
        const bool upper = l.Base >= 'A' && l.Base <= 'Z';
        a.cls[d] = LetterClass(l.Base, upper, language);
        for (int e = 0x80; e <= 0xFF; ++e) {
            const EngineLetter& o = kEngine[e - 0x80];
            if (o.Diacritic != l.Diacritic || !o.Base) continue;
            if (!upper && o.Base == l.Base - 32) a.upper[d] = static_cast<uint8_t>(e);
            if (upper && o.Base == l.Base + 32) a.lower[d] = static_cast<uint8_t>(e);
        }
        for (size_t i = 0; i < letterCount; ++i)
            if (letters[i].letter == l.Unicode) {
                a.toLanguage[d] = letters[i].code;
                a.toEngine[letters[i].code] = static_cast<uint8_t>(d);
            }
    }
    // Codes of the language page that stand for no letter of it read as nothing.
    for (int c = 0x80; c <= 0xFF; ++c) {
        bool listed = false;
        for (size_t i = 0; i < letterCount; ++i) listed |= letters[i].code == c;
        if (!listed) a.toEngine[c] = 0;
    }

    if (s.Thousands) a.cls[static_cast<uint8_t>(s.Thousands)] |= AlThousands;
    if (s.Decimal) {
        a.cls[static_cast<uint8_t>(',')] &= ~AlDecimal;
        a.cls[static_cast<uint8_t>('.')] &= ~AlDecimal;
        a.cls[static_cast<uint8_t>(s.Decimal)] |= AlDecimal;
    } else {
        a.cls[static_cast<uint8_t>(',')] |= AlDecimal;
        a.cls[static_cast<uint8_t>('.')] |= AlDecimal;
    }
    a.readingCount = 0;
    for (size_t i = 0; i < readingCount && a.readingCount < 16; ++i) {
        if (!readings[i].character) continue;
        SymbolReading& r = a.readings[a.readingCount++];
        const std::string text = EngineText(readings[i].text);
        r.Character = readings[i].character;
        r.Length = static_cast<int32_t>(std::min<size_t>(text.size(), 15));
        std::memset(r.Text, 0, sizeof r.Text);
        std::memcpy(r.Text, text.data(), r.Length);
        a.cls[readings[i].character] |= readings[i].flag ? AlSymbolWord : AlSymbol;
    }
    a.language = language;
    a.id = s.AlphabetId;
    return 0;
}

std::string EngineText(std::string_view u)
{
    std::string out;
    for (size_t i = 0; i < u.size();) {
        const auto b = static_cast<unsigned char>(u[i]);
        char32_t cp = b;
        int len = 1;
        if (b >= 0xF0) cp = b & 0x07, len = 4;
        else if (b >= 0xE0) cp = b & 0x0F, len = 3;
        else if (b >= 0xC0) cp = b & 0x1F, len = 2;
        for (int k = 1; k < len && i + k < u.size(); ++k) cp = (cp << 6) | (u[i + k] & 0x3F);
        i += len;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        char c = 0x1A;
        for (int d = 0; d < 128; ++d)
            if (kEngine[d].Base && kEngine[d].Unicode == cp) c = static_cast<char>(0x80 + d);
        if (cp == 0x2030) c = static_cast<char>(0x89);
        if (cp == 0xB0) c = static_cast<char>(0xB0);
        if (cp == 0xA7) c = static_cast<char>(0x97);
        out.push_back(c);
    }
    return out;
}

std::string EngineToUtf8(std::string_view e)
{
    std::string out;
    for (char ch : e) {
        const auto b = static_cast<unsigned char>(ch);
        char32_t cp = b < 0x80 ? b : (kEngine[b - 0x80].Base ? kEngine[b - 0x80].Unicode : u'?');
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace tovrin
