/*
 * Holds the rules for scanned documents as plain functions that share no state and touch no
 * window. Recognised texts are first split into the parts the review form shows. While the
 * operator types, FilterScanKey judges single keys, and on OK ScanReviewFailure judges all the
 * fields together. The accepted fields then go through ScanValidityOf and the nation functions to
 * become labels and record values.
 */
#include "Scanreview.h"

#include "Nation.h"
#include "dates.h"
#include "docchecks.h"

namespace {

// The text between the end of one marker and the next, as the byte
// positions of the recognised text give it; empty when they are out of order.
QString between(const QString& text, qsizetype from, qsizetype to) { return to > from ? text.mid(from, to - from) : QString(); }

// Only ASCII digits count; QChar::isDigit would also take full-width and other scripts' digits.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool inRange(int v, int low, int high) { return v >= low && v <= high; }

} // namespace

// Each part needs the markers before it: in "1996年2月29日" they stand at 4, 6 and 9, which gives
// "1996", "2" and "29". Without "年" all three stay "0", even when a month is readable. Markers out
// of order give an empty part, not "0".
RecognisedDateParts SplitRecognisedDate(const QString& text)
{
    RecognisedDateParts parts;
    const qsizetype p1 = text.indexOf(u'年');
    const qsizetype p2 = text.indexOf(u'月');
    const qsizetype p3 = text.indexOf(u'日');
    if (p1 >= 0)
        parts.year = text.left(p1);
    if (p1 >= 0 && p2 >= 0)
        parts.month = between(text, p1 + 1, p2);
    if (p1 >= 0 && p2 >= 0 && p3 >= 0)
        parts.day = between(text, p2 + 1, p3);
    return parts;
}

QString RecognisedValidityYears(const QString& text)
{
    const qsizetype p = text.indexOf(u'年');
    return p >= 0 ? text.left(p) : QStringLiteral("0");
}

// A sign or a space also ends the digits, so "20年" gives 20 while "-5" and " 20" give 0.
int LeadingInteger(const QString& text)
{
    qint64 v = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            break;
        v = v * 10 + (c.unicode() - u'0');
        if (v > 1'000'000'000)
            break; // far beyond any year
    }
    return int(v);
}

int WholeInteger(const QString& text)
{
    bool ok = false;
    // toInt would ignore spaces around the number, so they are ruled out first. The 0 for an
    // unreadable or overflowing text lies outside every range ScanReviewFailure tests, which makes
    // such a text fail there.
    const int v = text.trimmed() == text ? text.toInt(&ok, 10) : 0;
    return ok ? v : 0;
}

// An empty text stays empty, so a permit's cleared date does not turn into zeros.
QString TwoDigits(const QString& text) { return text.size() == 1 ? QLatin1Char('0') + text : text; }

// Issued 2004, 2, 29 for 10 years: the end year is 2014, not divisible by 4, so the text is
// "2004.02.29-2014.02.28". For 20 years the end is 2024.02.29 and the day stays.
ScanValidity ScanValidityOf(const QString& year, const QString& month, const QString& day, const QString& years)
{
    ScanValidity v;
    v.month = TwoDigits(month);
    v.day = TwoDigits(day);
    v.endYear = LeadingInteger(years) + LeadingInteger(year);
    const QString e = QString::number(v.endYear);
    // A year divisible by 4 counts as a leap year, 2100 included.
    const bool lastOfFebruary = WholeInteger(v.month) == 2 && WholeInteger(v.day) == 29 && v.endYear % 4 != 0;
    // Only the end day is moved; v.day keeps the day as given, and the start is built from it.
    const QString endDay = lastOfFebruary ? QStringLiteral("28") : v.day;
    v.start = year + u'.' + v.month + u'.' + v.day;
    v.end = e + u'.' + v.month + u'.' + endDay;
    v.text = v.start + u'-' + v.end;
    // Joining the texts gives yyyymmdd only because month and day were padded above: "2004", "02",
    // "29" make 20040229, where the bare "2" would lose a place.
    v.beginValue = WholeInteger(year + v.month + v.day);
    v.endValue = WholeInteger(e + v.month + endDay);
    return v;
}

int ScanNationCode(const QString& nation)
{
    int code = 99;
    for (int i = 0; i < int(NationNames.size()); ++i) {
        const QString entry = NationNames[size_t(i)].toString();
        // The codes run from 1 to 56 for the first 56 entries and then jump: index 55 gives 56,
        // index 56 gives 94. The loop does not stop at a match, so a later one wins.
        if (nation == entry || nation == entry + QStringLiteral("族"))
            code = i < 56 ? i + 1 : i + 38;
    }
    return code;
}

QString ShownScanNation(const QString& nation)
{
    const qsizetype p = nation.indexOf(u'族');
    if (p < 0 || nation == QStringLiteral("其他族"))
        return nation;
    return nation.left(p);
}

bool IsValidIdNumber(const QString& t)
{
    // Reads the first n characters without testing the length, so each call below stands behind a
    // size test.
    auto digits = [&](qsizetype n) {
        for (qsizetype i = 0; i < n; ++i)
            if (!isAsciiDigit(t[i]))
                return false;
        return true;
    };
    if (t.isEmpty() || t[0] == u'0')
        return false;
    if (t.size() == 15 && !digits(15))
        return false;
    if (t.size() == 18 && !(digits(17) && (isAsciiDigit(t[17]) || t[17] == u'x' || t[17] == u'X')))
        return false;
    if (t.size() != 15 && t.size() != 18)
        return false;
    // The number proves a misreading itself: its check character or its birth date fails.
    return !docchecks::IdNumberDisproved(t.toLatin1().toStdString());
}

// One limit for three places: the key filter, the check on OK and the name field of the record, so
// an accepted name is not cut when stored.
int ScanNameLimit(int docType) { return docType == 3 ? 39 : 15; }

bool IsValidDocNumber(const QString& t)
{
    // Every character of the rule is one byte, so bytes and characters agree.
    if (t.isEmpty() || t.size() > 18)
        return false;
    for (QChar c : t)
        if (!isAsciiDigit(c) && !(c >= u'A' && c <= u'z'))
            return false;
    return true;
}

// The checks run in a fixed order and the first failure decides the message. An empty result means
// success, so no failure may return an empty text. Permits leave before the dates of issue or
// validity, passports before the years, because those fields are hidden for them.
QString ScanReviewFailure(const ScanReviewFields& f, int type)
{
    if (f.name.isEmpty())
        return QStringLiteral("姓名不能为空");
    if (f.name.size() > ScanNameLimit(type))
        return QStringLiteral("姓名太长");
    if (f.sex != QStringLiteral("男") && f.sex != QStringLiteral("女") && f.sex != QStringLiteral("男性")
        && f.sex != QStringLiteral("女性"))
        return QStringLiteral("性别不符");
    if (type == 1) {
        bool known = false;
        for (QStringView entry : NationNames)
            known = known || f.nation == entry || f.nation == entry.toString() + QStringLiteral("族");
        if (!known)
            return QStringLiteral("民族不符");
    }
    if (!inRange(WholeInteger(f.birthYear), 1850, 2020))
        return QStringLiteral("出生年不正确");
    if (!inRange(WholeInteger(f.birthMonth), 1, 12))
        return QStringLiteral("出生月不正确");
    if (type == 1 || type == 3) {
        if (!inRange(WholeInteger(f.birthDay), 1, 31))
            return QStringLiteral("出生日不正确");
        // The single ranges let through a day the month does not have, such as 1999-2-29; the
        // whole date is tested for that.
        if (!dates::textToDate(f.birthYear + u'-' + f.birthMonth + u'-' + f.birthDay))
            return QStringLiteral("出生日期不是有效日期");
    }
    // A permit's number is its holder's identity number: one that disproves itself is refused too.
    if (type == 1 ? !IsValidIdNumber(f.idCode)
                  : !IsValidDocNumber(f.idCode) || (type == 2 && docchecks::IdNumberDisproved(f.idCode.toStdString())))
        return type == 1 ? QStringLiteral("公民身份证号码不正确") : QStringLiteral("证件号码不正确");
    if (f.address.isEmpty())
        return QStringLiteral("地址不能为空");
    // The record's address takes 35 characters too, so an accepted address is stored whole.
    if (f.address.size() > 35)
        return QStringLiteral("地址太长");
    if (type == 2)
        return {};
    const bool card = type == 1;
    // For a card this is the year of issue, for a passport the year it ends, hence the different
    // upper bounds and messages.
    if (!inRange(WholeInteger(f.signYear), 1970, card ? 2010 : 2100))
        return card ? QStringLiteral("签发年不正确") : QStringLiteral("有效期限年不正确");
    if (!inRange(WholeInteger(f.signMonth), 1, 12))
        return card ? QStringLiteral("签发月不正确") : QStringLiteral("有效期限月不正确");
    if (!inRange(WholeInteger(f.signDay), 1, 31))
        return card ? QStringLiteral("签发日不正确") : QStringLiteral("有效期限日不正确");
    if (!dates::textToDate(f.signYear + u'-' + f.signMonth + u'-' + f.signDay))
        return card ? QStringLiteral("签发日期不是有效日期") : QStringLiteral("有效期限日期不是有效日期");
    if (type == 3)
        return {};
    if (!inRange(WholeInteger(f.expire), 1, 100))
        return QStringLiteral("有效期限不正确");
    return {};
}

namespace {

// Backspace, and Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z as the characters they type.
bool isEditingKey(QChar k)
{
    return k == u'\b' || k == QChar(1) || k == QChar(3) || k == QChar(0x16) || k == QChar(0x18) || k == QChar(0x1A);
}

// Control characters type nothing into an edit (Ctrl+A selects, Enter confirms).
bool typesNothing(QChar k) { return k.unicode() < 0x20 || k.unicode() == 0x7F; }

bool isAsciiPunctuation(QChar k)
{
    const char16_t c = k.unicode();
    // A space is not punctuation here, so names may contain one; characters beyond ASCII, such as
    // Chinese ones, are not caught either.
    return c > 0x20 && c < 0x7F && !isAsciiDigit(k) && !(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z');
}

} // namespace

namespace {

ScanKeyVerdict refuse()
{
    ScanKeyVerdict v;
    v.action = ScanKeyVerdict::Refuse;
    return v;
}

ScanKeyVerdict enter(QChar c)
{
    ScanKeyVerdict v;
    v.action = ScanKeyVerdict::Enter;
    v.enter = c;
    return v;
}

} // namespace

ScanKeyVerdict FilterScanKey(ScanEdit edit, int docType, QChar key, const QString& text, const QString& selected)
{
    using V = ScanKeyVerdict;
    switch (edit) {
    case ScanEdit::Digits:
        return isAsciiDigit(key) || isEditingKey(key) ? V{} : refuse();
    case ScanEdit::Number:
        // A small x is entered as a capital for every document type, so typed numbers hold only X.
        if (key == u'x')
            return enter(u'X');
        if (isAsciiDigit(key) || key == u'X' || isEditingKey(key))
            return V{};
        // The same range IsValidDocNumber accepts, so a key taken here does not fail the check on
        // OK. A card's number takes digits and X only.
        return docType != 1 && key >= u'A' && key <= u'z' ? V{} : refuse();
    case ScanEdit::Name:
        if (key == u'.') {
            // The middle dot of names; a full name takes it only over a selection.
            if (selected.isEmpty() && text.size() >= ScanNameLimit(docType))
                return refuse();
            return enter(QChar(0x00B7));
        }
        if (isAsciiPunctuation(key))
            return refuse();
        // Must come before the length is counted, or Backspace would be refused in a full name.
        if (typesNothing(key))
            return V{};
        {
            // Works out the text as it would be after the key. With the limit at 15, a full name
            // with nothing selected would reach 16 and the key is refused; with two characters
            // selected it would shrink to 14 and the key passes. Only the length is used, so it
            // does not matter which occurrence of the selection is replaced.
            QString after = text;
            if (selected.isEmpty()) {
                after += key;
            } else {
                const qsizetype at = after.indexOf(selected, 0, Qt::CaseInsensitive);
                if (at >= 0)
                    after.replace(at, selected.size(), key);
            }
            return after.size() > ScanNameLimit(docType) ? refuse() : V{};
        }
    }
    return V{};
}
