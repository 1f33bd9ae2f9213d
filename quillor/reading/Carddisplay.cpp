/*
 * Turns a card's stored values into the texts shown on screen, gathered by CardDisplayTexts. Codes
 * become words, birth numbers are zero-padded and validity dates are dotted, with an end date of 0
 * taken as long-term both in the text and in the expiry test.
 */
#include "Carddisplay.h"

#include "Cidcard.h"
#include "Nation.h"

#include <algorithm>

namespace {

QString zeroPadded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

QString SexText(int sex)
{
    return sex != 0 ? QStringLiteral("男") : QStringLiteral("女");
}

QString ValidityDateText(std::int32_t yyyymmdd)
{
    const QString digits = QString::number(yyyymmdd);
    // Keeps the slicing below to exactly eight digits: 20300105 gives 2030.01.05, while 0 gives 0.
    if (yyyymmdd < 10000000 || yyyymmdd > 99999999)
        return digits;
    return digits.left(4) + u'.' + digits.mid(4, 2) + u'.' + digits.mid(6, 2);
}

QString ValidityText(std::int32_t begin, std::int32_t end)
{
    return ValidityDateText(begin) + u'-' + (end != 0 ? ValidityDateText(end) : QStringLiteral("长期"));
}

bool ValidityEnded(std::int32_t end, const QDate& today)
{
    if (end == 0)
        return false;
    // Eight-digit texts sort like dates: 20240131 comes before 20240201.
    return QString::number(end) < today.toString(u"yyyyMMdd");
}

CardFieldTexts CardDisplayTexts(const CiDCard& card)
{
    CardFieldTexts texts;
    texts.Name = card.NameText();
    texts.Sex = SexText(card.Sex);
    texts.Nationality = nationName(card.Nationality);
    texts.BirthYear = zeroPadded(card.BirthYear, 4);
    texts.BirthMonth = zeroPadded(card.BirthMonth, 2);
    texts.BirthDay = zeroPadded(card.BirthDay, 2);
    texts.Address = card.AddressText();
    texts.IdCode = card.IdCodeText();
    texts.Agency = card.AgencyText();
    texts.Expire = ValidityText(card.ExpireBegin, card.ExpireEnd);
    return texts;
}

double CardFormScale(int screenWidth)
{
    // A width of 640 gives 0.625; from 717 upward the cap of 0.7 holds.
    return std::min(screenWidth / 1024.0, 0.7);
}
