#pragma once
// The texts in which the main window shows a card's fields. The typing of
// card fields reads them back from the labels, so their forms are fixed.
#include <QDate>
#include <QString>

#include <cstdint>

class CiDCard;

struct CardFieldTexts {
    QString Name, Sex, Nationality, BirthYear, BirthMonth, BirthDay;
    QString Address, IdCode, Agency, Expire;
};

// "男" for any code but 0, "女" for 0.
QString SexText(int sex);
// yyyy.mm.dd for an 8-digit value; any other value as its decimal text.
QString ValidityDateText(std::int32_t yyyymmdd);
// begin-end, or begin-长期 when the end is 0 (long-term).
QString ValidityText(std::int32_t begin, std::int32_t end);
// The validity ended before the day given: the end's decimal text comes
// before the day as yyyymmdd, compared as texts. A card is valid up to and
// including its last day; a long-term card (0) never ends.
bool ValidityEnded(std::int32_t end, const QDate& today);

CardFieldTexts CardDisplayTexts(const CiDCard& card);

// The scale the card face and back forms are laid out at on a screen of
// the given width: width / 1024, at most 0.7.
double CardFormScale(int screenWidth);
