#pragma once
// Chinese characters to toneless pinyin. Text in and out is GBK bytes.
#include <QObject>

#include <string>
#include <string_view>

constexpr int PyMusicCount = 526;
// The syllables in alphabetical order, numbered from 1; entry 0 is the empty
// text, so an index entry of 0 (no reading) reads as empty.
extern const std::string_view PyMusicCode[PyMusicCount + 1];

// Syllable number of every GBK double-byte code, lead 0x81-0xFE, trail
// 0x40-0xFE, at (lead - 0x81) * 191 + (trail - 0x40); generated.
constexpr int PyCodeIndexSize = 126 * 191;
extern const unsigned short PyCodeIndex[PyCodeIndexSize];

// Texts of the numbered symbols of row 0xA2, trail 0xA1-0xFE.
extern const std::string_view CharIndex[94];
// Latin texts of the Greek letters of row 0xA6, in alphabet order.
extern const std::string_view CharIndex2[24];

// Reading of one character: its first one or two bytes (the view's size is
// the byte count). Empty when the character has none.
std::string GetHzPy(std::string_view hzChar);
// Readings of all characters of the text, joined by single blanks.
std::string GetHzPyFull(std::string_view text);
// First letter of the character's reading (empty when it has none).
std::string GetHzPyHead(std::string_view hzChar);
// First letters of all readings, without separators.
std::string GetPyChars(std::string_view text);

class THzSpell : public QObject {
    Q_OBJECT
public:
    explicit THzSpell(QObject* parent = nullptr) : QObject(parent) {}

    const std::string& HzText() const { return hzText_; }
    void setHzText(std::string text);
    // Computed on first use and kept until HzText changes.
    const std::string& HzSpell();
    const std::string& PyHead();

    static std::string PyOfHz(std::string_view text);
    static std::string PyHeadOfHz(std::string_view text);

private:
    std::string hzText_;
    std::string spell_;
    std::string head_;
    bool spellValid_ = false;
    bool headValid_ = false;
};

// A name as typed in pinyin: one syllable per character, each capitalised,
// single blanks between them (张三丰 gives "Zhang San Feng").
std::string NameToPinyin(std::string_view name);
