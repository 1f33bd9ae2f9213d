/*
 * Translates between stored step tokens and the captions shown for them by searching one table
 * from the top. Tokens are compared upper-cased on both sides, captions exactly as written. The
 * first match wins, so a token or caption entered twice would hide the later row.
 */
#include "Steptable.h"

// PgDn and PageDown are separate rows with captions of their own, so each caption leads back to
// its own token. The number of rows has to agree with the declaration in the header.
const StepTableEntry TypingSteps[26] = {
    {"NAME", u"姓名", u"<姓名>"},
    {"SEX", u"性别", u"<性别>"},
    {"NATIONALITY", u"民族", u"<民族>"},
    {"BIRTHDAY", u"出生日期", u"<出生日期>"},
    {"YEAR", nullptr, u"<年>"},
    {"MONTH", nullptr, u"<月>"},
    {"DAY", nullptr, u"<日>"},
    {"ADDRESS", u"住址", u"<住址>"},
    {"IDCODE", u"证件号码", u"<证件号码>"},
    {"AGENCY", u"签发机关", u"<签发机关>"},
    {"EXPIRESTART", u"有效开始日期", u"<有效开始日期>"},
    {"EXPIREEND", u"有效结束日期", u"<有效结束日期>"},
    {"EXPIRE", u"有效期限", u"<有效期限>"},
    {"Tab", u"TAB键", u"<TAB键>"},
    {"Enter", u"Enter键", u"<Enter键>"},
    {"PgUp", u"PgUp键", u"<PgUp键>"},
    {"PgDn", u"PgDn键", u"<PgDn键>"},
    {"Up-Arrow", u"↑键", u"<↑键>"},
    {"Down-Arrow", u"↓键", u"<↓键>"},
    {"Left-Arrow", u"←键", u"<←键>"},
    {"Right-Arrow", u"→键", u"<→键>"},
    {"Home", u"Home键", u"<Home键>"},
    {"End", u"End键", u"<End键>"},
    {"Space", u"空格键", u"<空格键>"},
    {"PageDown", u"PageDown键", u"<PageDown键>"},
    {"DownArrow", u"DownArrow键", u"<DownArrow键>"},
};

namespace {

const StepTableEntry* stepOfToken(const QString& token)
{
    // "tab", "TAB" and "Tab" all find the row "Tab".
    const QString upper = token.toUpper();
    for (const StepTableEntry& s : TypingSteps)
        if (QString::fromLatin1(s.token).toUpper() == upper)
            return &s;
    return nullptr;
}

} // namespace

std::optional<QString> PageCaptionOfToken(const QString& token)
{
    // Nothing comes back in two cases: the token is unknown, or its step has no page caption, as
    // with YEAR.
    const StepTableEntry* s = stepOfToken(token);
    if (!s || !s->pageCaption)
        return std::nullopt;
    return QString::fromUtf16(s->pageCaption);
}

std::optional<QString> TokenOfPageCaption(const QString& caption)
{
    // Rows without a page caption are passed over before the text is built from it.
    for (const StepTableEntry& s : TypingSteps)
        if (s.pageCaption && caption == QString::fromUtf16(s.pageCaption))
            return QString::fromLatin1(s.token);
    return std::nullopt;
}

std::optional<QString> EditorCaptionOfToken(const QString& token)
{
    const StepTableEntry* s = stepOfToken(token);
    // Every row has an editor caption, so finding the row is enough.
    return s ? std::optional<QString>(QString::fromUtf16(s->editorCaption)) : std::nullopt;
}

std::optional<QString> TokenOfEditorCaption(const QString& caption)
{
    for (const StepTableEntry& s : TypingSteps)
        if (caption == QString::fromUtf16(s.editorCaption))
            return QString::fromLatin1(s.token);
    return std::nullopt;
}
