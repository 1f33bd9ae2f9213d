#pragma once
// The rules of a scanned document, out of the window: the recognised date
// texts split into their parts, the validity built from the issue date and
// its years, the nation code of a reviewed nation, and the checks the review
// form makes before it accepts.
#include <QString>

// Year, month and day of a recognised date such as "1996年2月29日"; a part
// the text does not hold reads "0".
struct RecognisedDateParts {
    QString year = QStringLiteral("0");
    QString month = QStringLiteral("0");
    QString day = QStringLiteral("0");
};
RecognisedDateParts SplitRecognisedDate(const QString& text);
// The years of a recognised validity ("20年"): the text before its first
// "年", "0" when it has none.
QString RecognisedValidityYears(const QString& text);

// The value of the text's leading decimal digits, 0 when there are none.
int LeadingInteger(const QString& text);
// A whole text as a decimal integer; a text that is not one counts as 0.
int WholeInteger(const QString& text);

// The validity of a first-generation card from its reviewed issue date and
// years: start S = Y.M.D, end T = E.M.D with E = issue year + years (a 29
// February end in a year not divisible by 4 becomes the 28th), text S-T.
struct ScanValidity {
    QString month, day;    // with a leading "0" when given as one digit
    QString start, end, text;
    int endYear = 0;
    int beginValue = 0;    // yyyymmdd
    int endValue = 0;      // yyyymmdd
};
ScanValidity ScanValidityOf(const QString& year, const QString& month, const QString& day, const QString& years);

// A month or day of one character with its leading "0".
QString TwoDigits(const QString& text);

// The nation code of a reviewed nation name, with or without "族": the
// last entry that matches, 99 when none does.
int ScanNationCode(const QString& nation);
// The nation as the main window shows it: cut before its first "族",
// except "其他族".
QString ShownScanNation(const QString& nation);

// What the review form holds when the operator confirms.
struct ScanReviewFields {
    QString name, sex, nation, birthYear, birthMonth, birthDay, idCode, address, signYear, signMonth, signDay, expire;
};
// The message of the first check the fields fail, empty when the form may
// close. docType: 1 first-generation card, 2 driving permit, 3 passport.
QString ScanReviewFailure(const ScanReviewFields& fields, int docType);

// 15 digits, or 17 digits and a digit, x or X; never a leading "0"; and
// not disproved by itself (the check character of 18 places, the birth
// date it holds).
bool IsValidIdNumber(const QString& text);
// The longest name the review takes: a passport's zone holds 39 characters,
// a card 15.
int ScanNameLimit(int docType);
// 1 to 18 bytes, each a digit or between "A" and "z".
bool IsValidDocNumber(const QString& text);

// What a key typed into an edit of the review form does.
enum class ScanEdit { Digits, Number, Name };
struct ScanKeyVerdict {
    enum Action { Pass, Refuse, Enter } action = Pass;
    QChar enter; // the character entered in place of the key
};
// key is the typed character; text and selected are the edit's text and
// its selection. Keys that type no character are never filtered.
ScanKeyVerdict FilterScanKey(ScanEdit edit, int docType, QChar key, const QString& text, const QString& selected);
