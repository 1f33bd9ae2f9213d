#pragma once
// A made-up holder for the record tests and benchmarks: 张三, male, Han,
// born 7 May 1980, valid from 7 March 2005 to 7 March 2025, no photo.
#include "reading/Cidcard.h"

#include <QString>

#include <cstring>

namespace testsupport {

// Copies the text into a fixed UCS-2 field, cut to leave its NUL.
template <std::size_t N>
void setCardText(char16_t (&field)[N], const QString& text)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.utf16(), sizeof(char16_t) * std::size_t(qMin<qsizetype>(text.size(), N - 1)));
}

inline void fillSampleCard(CiDCard& card)
{
    setCardText(card.Name, QStringLiteral("张三"));
    setCardText(card.Address, QStringLiteral("北京市东城区某某路1号"));
    setCardText(card.Agency, QStringLiteral("北京市公安局东城分局"));
    std::memcpy(card.IdCode, "11010119800507001X", 18);
    card.Sex = 1;
    card.Nationality = 1;
    card.BirthYear = 1980;
    card.BirthMonth = 5;
    card.BirthDay = 7;
    card.ExpireBegin = 20050307;
    card.ExpireEnd = 20250307;
}

} // namespace testsupport
