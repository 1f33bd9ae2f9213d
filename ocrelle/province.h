#pragma once
// The province and city list read from ProvName.txt beside the library, for
// the address correction. Texts are GBK; provinces and cities are kept most
// recently added first, which is the order every search walks.
#include <deque>
#include <string>
#include <string_view>

namespace ocrelle {

// Position of needle in hay at or after from, beginning on a GBK character
// boundary; npos when not found. An empty needle is found at from in any
// non-empty hay; nothing is found in an empty hay.
std::size_t FindGbk(std::string_view hay, std::string_view needle, std::size_t from = 0);
inline bool ContainsGbk(std::string_view hay, std::string_view needle) { return FindGbk(hay, needle) != std::string_view::npos; }

// The share of a's characters that b reproduces in place (or one later).
float TextSimilarity(std::string_view a, std::string_view b);

class ProvinceList {
public:
    struct Province {
        std::string name;
        std::deque<std::string> cities;
    };

    ProvinceList() = default;
    virtual ~ProvinceList();

    // Clears the list, then reads the file; false when it cannot be opened.
    bool LoadProvinceList(const std::string& path);
    bool AddProvince(const std::string& name);
    bool AddCity(const std::string& province, const std::string& city);
    const Province* FindProvince(std::string_view text) const;
    const std::string* FindCityInProvince(std::string_view provinceText, std::string_view text) const;
    void ClearProvinceList();

    int ProvinceCount() const { return int(provinces_.size()); }
    const std::deque<Province>& provinces() const { return provinces_; }

    // The pseudo-province of the municipalities.
    static const std::string& Municipalities();

private:
    Province* find(std::string_view text);
    std::deque<Province> provinces_;
};

// The library's one list, filled at set-up.
ProvinceList& Provinces();

} // namespace ocrelle
