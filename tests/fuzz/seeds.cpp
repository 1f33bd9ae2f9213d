// Writes the fuzzer's seed lexicons: a sound one per version and every
// corruption the builder knows.
#include <fstream>
#include <string>

#include "lexbuild.h"

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";
    const std::vector<lexbuild::Form> forms = {{"hello"}, {"Paris"}, {"USA"}, {"McDonald"}, {"world"}, {"o'clock"}};
    int n = 0;
    for (int c = 0; c <= static_cast<int>(lexbuild::Corruption::Last); ++c)
        for (int version : {5, 6}) {
            lexbuild::Options o;
            o.version = version;
            o.blockSize = 256;
            o.corruption = static_cast<lexbuild::Corruption>(c);
            std::ofstream(dir + "/seed" + std::to_string(n++) + ".lex", std::ios::binary) << lexbuild::Build(forms, o);
        }
    // German compounds, sound and with each compound-table corruption.
    std::vector<lexbuild::Form> german = {{"haus"}, {"t\xFCr"}, {"stra\xDF" "e"}, {"bzw"}, {"fach"}, {"zumBeispiel"}};
    for (auto& f : german) lexbuild::ApplyCompoundNote(f, "tail", 2);
    for (int i : {0, 1}) lexbuild::ApplyCompoundNote(german[static_cast<size_t>(i)], "head", 1);
    lexbuild::ApplyCompoundNote(german[1], "grp", 1);
    lexbuild::ApplyCompoundNote(german[4], "num", 1);
    lexbuild::ApplyCompoundNote(german[3], "stop", 1);
    lexbuild::ApplyCompoundNote(german[5], "run", 1);
    for (auto c : {lexbuild::Corruption::None, lexbuild::Corruption::HeadTableNoise, lexbuild::Corruption::Garbage}) {
        lexbuild::Options o;
        o.language = 6;
        o.blockSize = 256;
        o.compounds.enabled = true;
        o.compounds.elements = {"s", "es"};
        o.compounds.groups = {{"s", "e"}};
        o.corruption = c;
        std::ofstream(dir + "/seed" + std::to_string(n++) + ".lex", std::ios::binary) << lexbuild::Build(german, o);
    }
    return 0;
}
