/*
 * Turns the labels read from a card into what is typed for one step: a text, or a position in a
 * target application's list. FormatCardField picks the field by its token and hands it to that
 * field's helper together with the user's format choice. Date fields are cut out of the labels by
 * character position. An unknown token gives an empty text, and so do most choices outside the
 * known range.
 */
#include "Fieldformat.h"

#include "reading/Conversion.h"
#include "Hzspell.h"
#include "Widthconv.h"
#include "gbk_qt.h"
#include "reading/Nation.h"


namespace {

const QString LongTerm = QStringLiteral("长期");

// Characters first to first + count - 1, 1-based, as far as the text goes.
QString chars(const QString& text, int first, int count) { return text.mid(first - 1, count); }

// A year of the validity as a whole number; a label whose years are not
// numbers ends the typing of the field with the conversion error.
int yearNumber(const QString& text) { return DecimalValueOrThrow(text); }

QString convertWidth(const QString& text, int choice)
{
    switch (choice) {
    case 0: return text;
    case 1: return HalfWidthToFullWidth(text);
    case 2: return FullWidthToHalfWidth(text);
    default: return {};
    }
}

FormattedField sexField(const QString& sex, int choice)
{
    const bool male = sex == QStringLiteral("男");
    const bool female = sex == QStringLiteral("女");
    // A sex that is neither of the two known values gives an empty text.
    auto pick = [&](const char* m, const char* f) {
        return FormattedField{male ? QString::fromUtf8(m) : female ? QString::fromUtf8(f) : QString()};
    };
    switch (choice) {
    case 0: return {sex};
    case 1: return {sex + QStringLiteral("性")};
    case 2: return pick("1", "2");
    case 3: return pick("M", "F");
    case 4: return pick("Male", "Female");
    // Choices 5 and 6 give a list position and no text. Choice 5 keeps 0 for an unknown value;
    // choice 6 has 0 for everything but female.
    case 5: return {QString(), male ? 1 : female ? 2 : 0};
    case 6: return {QString(), female ? 1 : 0};
    default: return {};
    }
}

FormattedField nationField(const QString& nation, int choice)
{
    const std::optional<int> found = nationIndexOfName(nation);
    const int p = found.value_or(-1);
    // Positions up to 55 are numbered from 1, and the later ones continue at 94: p = 0 gives 1, p
    // = 55 gives 56 and p = 56 gives 94. A name not found gives 0, which the text choices below
    // replace with an empty text.
    const int code = p < 0 ? 0 : p <= 55 ? p + 1 : p + 38;
    switch (choice) {
    case 0:
        // These names are complete as they stand; the others get the suffix, so 汉 becomes 汉族.
        if (nation.contains(QStringLiteral("人")) || nation.contains(QStringLiteral("其他"))
            || nation.contains(QStringLiteral("入籍")))
            return {nation};
        return {nation + QStringLiteral("族")};
    case 1: return {nation};
    case 2: return {found ? QString::number(code) : QString()};
    // Padded to two digits: code 1 is typed as "01", code 94 as it is.
    case 3: return {found ? QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')) : QString()};
    case 4: return {found ? (p <= 55 ? NationCodes[size_t(p)].toString() : QStringLiteral("QT")) : QString()};
    // The lists of the target applications: the first entry empty (5) or 汉族 (6).
    case 5: return {QString(), !found ? 0 : p <= 55 ? p + 1 : p + 39};
    // With the first entry taken by 汉族, positions are one lower than in choice 5: p = 56 gives 94
    // here and 95 there. A name not found selects entry 0, the same as p = 0.
    case 6: return {QString(), !found ? 0 : p <= 55 ? p : p + 38};
    default: return {};
    }
}

QString birthDate(const CardLabels& l, int choice)
{
    const bool monthOnly = l.documentType == 2; // a driving permit carries no day
    const QString& y = l.birthYear;
    const QString& m = l.birthMonth;
    const QString& d = l.birthDay;
    switch (choice) {
    // The parts are joined as the labels hold them, without padding: 1990, 3 and 5 give
    // "1990-3-5", or "1990-3" for a permit.
    case 0: return monthOnly ? y + '-' + m : y + '-' + m + '-' + d;
    case 1: return monthOnly ? y + '/' + m : y + '/' + m + '/' + d;
    case 2: return monthOnly ? y + QStringLiteral("年") + m + QStringLiteral("月")
                             : y + QStringLiteral("年") + m + QStringLiteral("月") + d + QStringLiteral("日");
    case 3: return monthOnly ? y + '.' + m : y + '.' + m + '.' + d;
    case 4: return monthOnly ? y + m : y + m + d;
    default: return {};
    }
}

QString validity(const CardLabels& l, const FieldFormats& f)
{
    const QString& e = l.expire;
    // This document type is read as having a single date at the start of the label, so there is no
    // range to build and no term in years to work out.
    if (l.documentType == 3) {
        if (f.ExpireFormat == 0)
            return FormatLabelDate(chars(e, 1, 10), f.DateFormat);
        return f.ExpireFormat == 1 && e.contains(LongTerm) ? LongTerm : QString();
    }
    if (f.ExpireFormat == 0) {
        // The label is read as two dates of ten characters with one separator between them, as in
        // "2010.01.02-2020.01.02". The start is at 1 and the end at 12.
        const QString start = FormatLabelDate(chars(e, 1, 10), f.DateFormat);
        QString end;
        // A long-term card has no end date to cut out, so the choice decides between the word
        // itself and a far date in the chosen date format.
        if (!e.contains(LongTerm))
            end = FormatLabelDate(chars(e, 12, 10), f.DateFormat);
        else if (f.ExpireEndFormat == 0)
            end = LongTerm;
        else if (f.ExpireEndFormat == 1)
            end = FormatLabelDate(QStringLiteral("2099.12.31"), f.DateFormat);
        else
            end = FormatLabelDate(QStringLiteral("2999.12.31"), f.DateFormat);
        return start + '-' + end;
    }
    if (f.ExpireFormat == 1) {
        // This test must come before the years are read: 长期 in the place of the end year is not a
        // number and would raise the conversion error. With two dates, 2010 and 2020 give "10年".
        if (e.contains(LongTerm))
            return LongTerm;
        // Months and days are not compared.
        return QString::number(yearNumber(chars(e, 12, 4)) - yearNumber(chars(e, 1, 4))) + QStringLiteral("年");
    }
    return {};
}

QString validityEnd(const CardLabels& l, const FieldFormats& f)
{
    const QString& e = l.expire;
    // The single date of this type counts as the end; EXPIRESTART reads the same ten characters,
    // so both steps type the same date.
    if (l.documentType == 3)
        return FormatLabelDate(chars(e, 1, 10), f.DateFormat);
    if (!e.contains(LongTerm))
        return FormatLabelDate(chars(e, 12, 10), f.DateFormat);
    switch (f.ExpireEndFormat) {
    case 0: return LongTerm;
    case 1: return FormatLabelDate(QStringLiteral("2099.12.31"), f.DateFormat);
    case 2: return FormatLabelDate(QStringLiteral("2999.12.31"), f.DateFormat);
    default: return {};
    }
}

} // namespace

QString FormatLabelDate(const QString& t, int f)
{
    // The parts are taken by position, whatever the separators are: "2010.01.02" gives 2010, 01
    // and 02. A shorter text gives empty parts but keeps the new separators, so 长期 with format 0
    // would become "长期--". That is why the end dates are tested for it first.
    const QString y = chars(t, 1, 4), m = chars(t, 6, 2), d = chars(t, 9, 2);
    switch (f) {
    case 0: return y + '-' + m + '-' + d;
    case 1: return y + '/' + m + '/' + d;
    case 2: return y + QStringLiteral("年") + m + QStringLiteral("月") + d + QStringLiteral("日");
    // Keeps the label's own separators and drops what follows the tenth character.
    case 3: return chars(t, 1, 10);
    case 4: return y + m + d;
    default: return t;
    }
}

FormattedField FormatCardField(const CardLabels& l, const QString& token, const FieldFormats& f)
{
    // The address, ID number and authority are converted only as their own
    // choice says; every other text is typed in half-width forms.
    if (token == QLatin1String("ADDRESS")) {
        // The last entry of the list is taken as the newest address. The test for an empty list
        // has to stay ahead of last(), which needs at least one entry.
        const bool newest = l.newAddressShown && f.NewAddress != 0 && !l.newAddresses.isEmpty();
        return {convertWidth(newest ? l.newAddresses.last() : l.address, f.AddressFormat)};
    }
    if (token == QLatin1String("IDCODE"))
        return {convertWidth(l.idCode, f.CodeFormat)};
    if (token == QLatin1String("AGENCY"))
        return {convertWidth(l.agency, f.AgencyFormat)};

    FormattedField out;
    if (token == QLatin1String("NAME")) {
        // NameToPinyin is given GBK bytes and its result is read as GBK, hence the conversion on
        // both sides. Other name formats leave the text empty.
        if (f.NameFormat == 0)
            out.text = l.name;
        else if (f.NameFormat == 1)
            out.text = gbk::decode(QByteArray::fromStdString(NameToPinyin(gbk::encode(l.name).toStdString())));
    } else if (token == QLatin1String("SEX")) {
        out = sexField(l.sex, f.SexFormat);
    } else if (token == QLatin1String("NATIONALITY")) {
        out = nationField(l.nation, f.NationalityFormat);
    } else if (token == QLatin1String("BIRTHDAY")) {
        out.text = birthDate(l, f.DateFormat);
    } else if (token == QLatin1String("YEAR")) {
        out.text = l.birthYear;
    } else if (token == QLatin1String("MONTH")) {
        out.text = l.birthMonth;
    } else if (token == QLatin1String("DAY")) {
        out.text = l.birthDay;
    } else if (token == QLatin1String("EXPIRE")) {
        out.text = validity(l, f);
    } else if (token == QLatin1String("EXPIRESTART")) {
        out.text = FormatLabelDate(chars(l.expire, 1, 10), f.DateFormat);
    } else if (token == QLatin1String("EXPIREEND")) {
        out.text = validityEnd(l, f);
    }
    // Changes the text alone; a list position set by the sex or nationality helper stays as it is.
    out.text = FullWidthToHalfWidth(out.text);
    return out;
}

// The cut comes before the encoding and falls between whole characters, so no two-byte character
// is split. A hundred Chinese characters would need 200 bytes, so 99 of them are typed.
QByteArray FieldTypingBytes(const QString& text) { return gbk::encode(gbk::cutToBytes(text, 199)); }
