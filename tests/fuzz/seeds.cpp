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
    return 0;
}
