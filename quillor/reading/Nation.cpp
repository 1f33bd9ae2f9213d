/*
 * Maps nation codes to names and letter codes, and names back to codes, through table positions.
 * nationCodeAt and nationIndexOf are inverses that convert between position and code; the other
 * lookups build on them or on a linear search of the names. The order of the tables therefore
 * carries meaning: moving an entry changes the code it stands for.
 */
#include "reading/Nation.h"

const std::array<QStringView, 62> NationNames = {
    u"汉", u"蒙古", u"回", u"藏", u"维吾尔", u"苗", u"彝", u"壮", u"布依", u"朝鲜",
    u"满", u"侗", u"瑶", u"白", u"土家", u"哈尼", u"哈萨克", u"傣", u"黎", u"傈僳",
    u"佤", u"畲", u"高山", u"拉祜", u"水", u"东乡", u"纳西", u"景颇", u"柯尔克孜", u"土",
    u"达斡尔", u"仫佬", u"羌", u"布朗", u"撒拉", u"毛南", u"仡佬", u"锡伯", u"阿昌", u"普米",
    u"塔吉克", u"怒", u"乌孜别克", u"俄罗斯", u"鄂温克", u"德昂", u"保安", u"裕固", u"京", u"塔塔尔",
    u"独龙", u"鄂伦春", u"赫哲", u"门巴", u"珞巴", u"基诺",
    u"芒人", u"摩梭人", u"革家人", u"穿青人", u"入籍", u"其他族",
};

const std::array<QStringView, 57> NationCodes = {
    u"HA", u"MG", u"HU", u"ZA", u"UG", u"MH", u"YI", u"ZH", u"BY", u"CS",
    u"MA", u"DO", u"YA", u"BA", u"TJ", u"HN", u"KZ", u"DA", u"LI", u"LS",
    u"VA", u"SH", u"GS", u"LK", u"SU", u"DX", u"NX", u"JP", u"KG", u"TU",
    u"DU", u"ML", u"QI", u"BL", u"SL", u"MN", u"GL", u"XB", u"AC", u"PM",
    u"TA", u"NU", u"UZ", u"RS", u"EW", u"DE", u"BN", u"YG", u"GI", u"TT",
    u"DR", u"OR", u"HZ", u"MB", u"LB", u"JN", u"QT",
};

namespace {

constexpr int Nationalities = 56;
constexpr int FirstSpecialCode = 94; // entry 56

} // namespace

std::optional<int> nationCodeAt(int index)
{
    if (index < 0 || index >= int(NationNames.size()))
        return std::nullopt;
    // Index 55 gives 56, then index 56 jumps to 94 and index 61 gives 99.
    return index < Nationalities ? index + 1 : index - Nationalities + FirstSpecialCode;
}

std::optional<int> nationIndexOf(int code)
{
    if (code >= 1 && code <= Nationalities)
        return code - 1;
    // The bound follows the size of NationNames: 94 + 62 - 56 = 100, so 99 is the last code
    // accepted and maps to entry 61.
    if (code >= FirstSpecialCode && code < FirstSpecialCode + int(NationNames.size()) - Nationalities)
        return code - FirstSpecialCode + Nationalities;
    return std::nullopt;
}

QString nationName(int code)
{
    const std::optional<int> index = nationIndexOf(code);
    return (index ? NationNames[size_t(*index)] : NationNames.back()).toString();
}

QString nationLetterCode(int code)
{
    const std::optional<int> index = nationIndexOf(code);
    // NationCodes is shorter than NationNames: without the second test, code 96 would read
    // position 58 of a 57-entry table.
    return (index && *index < Nationalities ? NationCodes[size_t(*index)] : NationCodes.back()).toString();
}

std::optional<int> nationIndexOfName(QStringView text)
{
    for (size_t i = 0; i < NationNames.size(); ++i)
        if (NationNames[i] == text)
            return int(i);
    return std::nullopt;
}

std::optional<int> nationCodeOfName(QStringView text)
{
    const std::optional<int> index = nationIndexOfName(text);
    return index ? nationCodeAt(*index) : std::nullopt;
}

std::optional<int> nationCodeOfText(QStringView text)
{
    // The whole text is tried first because "其他族" is itself an entry; cut to "其他" it would match
    // nothing.
    if (const std::optional<int> code = nationCodeOfName(text))
        return code;
    if (text.endsWith(u'族'))
        return nationCodeOfName(text.chopped(1));
    return std::nullopt;
}
