/*
 * Builds the list of provinces and their cities from a text file and answers lookups on it by GBK
 * substring. LoadProvinceList sorts each line into a province or a city by the marks 省, 市 and 县
 * found in it, and AddCity hangs a city on the province that find returns. FindCityInProvince
 * picks the province the same way, then tries its cities against the address text. Every match
 * goes through FindGbk, so a hit begins on a character boundary.
 */
#include "province.h"

#include "gbk.h"

#include <fstream>

namespace ocrelle {
namespace {

const std::string& gbkOf(const char16_t* utf16, std::string& slot)
{
    if (slot.empty())
        slot = gbk::fromUtf16(utf16);
    return slot;
}

const std::string& sheng()
{
    static std::string s;
    return gbkOf(u"省", s);
}
const std::string& shi()
{
    static std::string s;
    return gbkOf(u"市", s);
}
const std::string& xian()
{
    static std::string s;
    return gbkOf(u"县", s);
}

std::string trimmed(const std::string& line)
{
    const char* ws = " \t\r\n\v\f";
    const auto a = line.find_first_not_of(ws);
    if (a == std::string::npos)
        return {};
    const auto b = line.find_last_not_of(ws);
    return line.substr(a, b - a + 1);
}

} // namespace

std::size_t FindGbk(std::string_view hay, std::string_view needle, std::size_t from)
{
    if (hay.empty())
        return std::string_view::npos;
    if (needle.empty())
        return from <= hay.size() ? from : std::string_view::npos;
    // The walk starts at 0 even when from is larger, because only stepping whole characters from
    // the start shows where they begin; a raw byte search could match the second byte of one
    // character plus the first of the next.
    for (std::size_t p = 0; p < hay.size(); p += gbk::charBytesAt(hay, p))
        if (p >= from && hay.substr(p, needle.size()) == needle)
            return p;
    return std::string_view::npos;
}

// Cuts b into two-byte pairs and looks for each in a at the same offset or one character on. With
// a = ABCD and b = BCD (two-byte characters) all three pairs hit one place later, giving 3/4 =
// 0.75. The divisor is a's length, so swapping the arguments can change the result.
float TextSimilarity(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    if (n == 0 || a.size() < 2)
        return 0;
    int hits = 0;
    for (std::size_t i = 0; i < 2 * (n / 2); i += 2) {
        const std::size_t p = FindGbk(a, b.substr(i, 2), i);
        if (p != std::string_view::npos && p <= i + 2)
            ++hits;
    }
    return float(hits) / float(a.size() / 2);
}

ProvinceList::~ProvinceList() { ClearProvinceList(); }

const std::string& ProvinceList::Municipalities()
{
    static std::string s;
    return gbkOf(u"直接市", s);
}

// The argument is the part and the stored name the whole: 河北 finds 河北省, but a full address finds
// nothing. Empty text matches the first province with a non-empty name.
ProvinceList::Province* ProvinceList::find(std::string_view text)
{
    for (Province& p : provinces_)
        if (ContainsGbk(p.name, text))
            return &p;
    return nullptr;
}

const ProvinceList::Province* ProvinceList::FindProvince(std::string_view text) const
{
    return const_cast<ProvinceList*>(this)->find(text);
}

bool ProvinceList::AddProvince(const std::string& name)
{
    if (!find(name))
        provinces_.push_front(Province{name, {}});
    return true;
}

bool ProvinceList::AddCity(const std::string& province, const std::string& city)
{
    Province* p = find(province);
    if (!p) {
        AddProvince(province);
        p = find(province);
    }
    // An empty province name finds nothing in an empty list: the new one
    // is the front.
    if (!p)
        p = &provinces_.front();
    p->cities.push_front(city);
    return true;
}

const std::string* ProvinceList::FindCityInProvince(std::string_view provinceText, std::string_view text) const
{
    const Province* p = FindProvince(provinceText);
    if (!p)
        return nullptr;
    // Each city is also tried with its mark exchanged, since an address may use the other one: 大兴县
    // is also sought as 大兴市, and a name holding 市 is cut there and given 县. The list's own
    // spelling is returned.
    for (const std::string& c : p->cities) {
        std::string other;
        const std::size_t q = FindGbk(c, shi());
        if (q != std::string_view::npos && !c.empty())
            other = c.substr(0, q) + xian();
        else
            other = c.substr(0, c.size() >= 2 ? c.size() - 2 : 0) + shi();
        if (ContainsGbk(text, c) || ContainsGbk(text, other))
            return &c;
    }
    return nullptr;
}

void ProvinceList::ClearProvinceList() { provinces_.clear(); }

bool ProvinceList::LoadProvinceList(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // One load gives one list, however often the library is set up.
    ClearProvinceList();
    bool provinceSeen = false;
    std::string current, line;
    while (std::getline(in, line)) {
        const std::string name = trimmed(line);
        // A blank line would name a city every address contains.
        if (name.empty())
            continue;
        const bool isProvince = ContainsGbk(name, sheng());
        const bool isCity = ContainsGbk(name, shi()) || ContainsGbk(name, xian());
        // Lines before the first 省 line all become cities of the pseudo-province. After it, a line
        // with none of the three marks, such as 内蒙古自治区, opens a province too.
        if (!provinceSeen && !isProvince) {
            AddCity(Municipalities(), name);
        } else if (isProvince || !isCity) {
            current = name;
            provinceSeen = true;
            AddProvince(name);
        } else {
            AddCity(current, name);
        }
    }
    return true;
}

ProvinceList& Provinces()
{
    static ProvinceList list;
    return list;
}

} // namespace ocrelle
