#pragma once
// The typing steps as stored (tokens of [AutoRecord] and of the custom
// sections) and as shown (captions of the automatic-typing page and of the
// sequence editor). Tokens are written as listed and read in any case.
#include <QString>
#include <optional>

struct StepTableEntry {
    const char* token;
    const char16_t* pageCaption;   // nullptr: not offered on the page
    const char16_t* editorCaption;
};

extern const StepTableEntry TypingSteps[26];

// The page caption of a stored token (compared upper-cased), or nothing.
std::optional<QString> PageCaptionOfToken(const QString& token);
// The token of a page caption (compared exactly), or nothing.
std::optional<QString> TokenOfPageCaption(const QString& caption);
// The same for the sequence editor's captions.
std::optional<QString> EditorCaptionOfToken(const QString& token);
std::optional<QString> TokenOfEditorCaption(const QString& caption);

// The most steps a list is read with, whatever its Count says.
inline constexpr int MaxTypingSteps = 1000;
// The longest pause item, whatever the file says.
inline constexpr int MaxPauseMs = 9000;
