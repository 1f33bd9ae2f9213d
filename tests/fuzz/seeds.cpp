// Writes the seed inputs of every fuzz target, each into a folder named
// after its target under the folder given: sound inputs made by the
// project's own fixtures (the simulated reader's cards, the exporter's
// .set files, the import folders, the document generator's pages, the
// lexicon builders), and their known corruptions.
#include "cardfile.h"
#include "docgen.h"
#include "fuzzinput.h"
#include "imagefile.h"
#include "jpeg.h"
#include "lexbuild.h"
#include "settings/Settingsexchange.h"
#include "tovbuild.h"
#include "tovfixture.h"
#include "watchfolder.h"
#include "wlt.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The folder named on the command line; main sets it before the first seed is written.
std::string root;

// Makes the target's folder when needed. A name used twice within one target replaces the earlier
// seed, which is why the generated series number their names. Binary mode keeps line ends and zero
// bytes as given.
void seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(root + "/" + target);
    std::ofstream(root + "/" + target + "/" + name, std::ios::binary) << bytes;
}

std::string bytesOf(const QByteArray& b) { return b.toStdString(); }

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? bytesOf(f.readAll()) : std::string();
}

// The simulated reader's sample card and its blocks.
void chipAndPhotoSeeds(const QString& dir)
{
    QImage face(51, 63, QImage::Format_RGB32);
    // A gradient whose channels stay within a byte: red falls from 200 to 138 over the 63 rows,
    // green rises from 150 to 175 over the 51 columns.
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            face.setPixel(x, y, qRgb(200 - y, 150 + x / 2, 120));
    const QByteArray jpeg = jpeg::encode(face, 40);
    {
        // The inner block closes the file, so its bytes are on disk before loadCard reads the
        // folder.
        QFile f(dir + "/photo.jpg");
        f.open(QIODevice::WriteOnly);
        f.write(jpeg);
    }
    // The photo line names photo.jpg without a folder; the picture was written beside card.txt
    // above.
    const QByteArray card = QStringLiteral("name = 张三\nsex = 男\nnation = 01\nbirth = 19850307\n"
                                           "address = 北京市东城区景山前街4号\nid = 110101198503071235\n"
                                           "authority = 北京市公安局东城分局\nstart = 20100501\nend = 长期\n"
                                           "newaddress = 北京市西城区某某街1号\nphoto = photo.jpg\n")
                                .toUtf8();
    {
        QFile f(dir + "/card.txt");
        f.open(QIODevice::WriteOnly);
        f.write(card);
    }
    const narvox::CardLoad load = narvox::loadCard(dir + "/card.txt");
    // The seeds below are cut from the loaded card, so without it the program stops instead of
    // writing a partial set.
    if (!load.card) {
        std::fprintf(stderr, "seeds: the sample card does not load: %s\n", qPrintable(load.errors.join(u'\n')));
        std::exit(1);
    }
    seed("chipblock_fuzz", "text", bytesOf(load.card->text));
    seed("chipblock_fuzz", "newaddresses", bytesOf(load.card->newAddresses));
    seed("chipblock_fuzz", "short", bytesOf(load.card->text.left(40)));
    seed("photoblock_fuzz", "photo.wlt", bytesOf(load.card->photo));
    // The same JPEG wrapped directly, without going through the card loader.
    seed("photoblock_fuzz", "wrapped", bytesOf(wlt::wrap(jpeg)));
    seed("photoblock_fuzz", "truncated", bytesOf(load.card->photo.left(300)));
}

// Used both as the profile target's file and as the schema lines inside the .set seeds. It mixes
// an empty value, a quoted value with commas and a comment line.
const char* const SchemaIni = "[Progtype]\r\nType=1\r\n[Setting]\r\nFindCardTimerInterval=1000\r\n[Font]\r\nName=\r\n"
                              "[Beep]\r\nBeepType=1\r\n[Save]\r\nSaveToJPG=0\r\nPhotoToJPG=0\r\n"
                              "[AutoRecord]\r\nAutoRecord=FALSE\r\nCount=2\r\nStep1=\"1,2,3\"\r\n; a comment\r\n"
                              "[Key]\r\nKey1=65\r\n";

// The parts stand in the order the target takes them: file, section, key, value. The second seed
// names a section the file does not have.
void profileSeeds()
{
    seed("profile_fuzz", "schema", fuzzinput::joinParts({SchemaIni, "Setting", "FindCardTimerInterval", "500"}));
    seed("profile_fuzz", "newsection", fuzzinput::joinParts({SchemaIni, "Custom1", "Available", "TRUE"}));
    // Bare line feeds, a quoted value with spaces at both ends, and two sections whose names
    // differ only in case. The section and key asked for are in capitals, while the file writes
    // its key in lower case.
    seed("profile_fuzz", "lf", fuzzinput::joinParts({"[a]\nk = \" v \"\n[A]\nk=2\n", "A", "K", "\"x\""}));
}

// Three files from one set of contents: whole, cut off, and without users and schema lines. The
// last keeps the port, the columns and the other settings, because only the two lists are cleared.
void setSeeds()
{
    SetFileContents c;
    c.defPort = 1001;
    c.clear = 10;
    c.saveInterval = 5;
    c.autoSave = true;
    c.cols = QStringLiteral("012345678");
    c.users = {{QStringLiteral("admin"), QStringLiteral("21232f297a57a5a743894a0e4a801fc3")},
               {QStringLiteral("张三"), QStringLiteral("e10adc3949ba59abbe56e057f20f883e")}};
    for (const QByteArray& line : TextLines(SchemaIni))
        c.schemaLines.append(line);
    const QByteArray file = ComposeSetFile(c);
    seed("setfile_fuzz", "good.set", bytesOf(file));
    // Keeps the first two thirds, so a file of 900 bytes would end after 600.
    seed("setfile_fuzz", "truncated.set", bytesOf(file.left(file.size() * 2 / 3)));
    c.users.clear();
    c.schemaLines.clear();
    seed("setfile_fuzz", "empty.set", bytesOf(ComposeSetFile(c)));
}

void watchSeeds(const QString& dir)
{
    testsupport::WatchFolder w;
    w.rows = 12;
    // Every third row has no photo: 3 and 6 get an empty array, 4 and 5 a sample picture.
    w.photo = [](qint64 i) { return i % 3 ? testsupport::SamplePhoto(i, 40) : QByteArray(); };
    const QString folder = testsupport::WriteWatchFolder(dir + "/watch", w);
    auto file = [&](const QString& name) { return readFile(folder + u'/' + name); };
    const std::string version = file(QStringLiteral("u_blk_ver.db"));
    const std::string header = file(QStringLiteral("u_blk_header200.db"));
    const std::string data = file(QStringLiteral("u_blk_data200.txt"));
    const std::string index = file(QStringLiteral("u_blk_photo_index.db"));
    // Each seed joins five parts in a fixed order: version, header, data, a description of the
    // data's format, photo index. An empty part still needs its place, or the later ones would
    // move up.
    seed("watchlist_fuzz", "folder", fuzzinput::joinParts({version, header, data, "", index}));
    // The rows are separated by tabs to match the format named in the next part, and one field
    // holds a doubled quote inside quotes.
    seed("watchlist_fuzz", "tabs", fuzzinput::joinParts({version, header, "a\tb\r\n1\t\"2\"\"x\"\r\n",
                                                         "[u_blk_data200.txt]\r\nFormat=TabDelimited\r\nCharacterSet=65001\r\n", index}));
    seed("watchlist_fuzz", "noheader", fuzzinput::joinParts({version, header, data,
                                                             "[u_blk_data200.txt]\r\nColNameHeader=False\r\nTextDelimiter=none\r\n", ""}));
}

// A gray copy of a page: a third of the bytes of its colour one.
ocrelle::Bitmap grayOf(const ocrelle::Bitmap& page)
{
    ocrelle::Bitmap g;
    g.allocate(page.width, page.height, 8);
    // Multiplying by 0x010101 repeats the level in three bytes, so entry 0x80 becomes 0x808080, a
    // neutral gray.
    for (int i = 0; i < 256; ++i)
        g.palette[std::size_t(i)] = uint32_t(i) * 0x010101u;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            // Steps three bytes a pixel, so the page passed in must be a 24-bit one.
            const uint8_t* p = page.row(y) + 3 * x;
            // The middle channel counts double: 10, 20, 30 gives 80 / 4 = 20. The largest sum,
            // 1020, gives 255 and still fits the byte.
            g.row(y)[x] = uint8_t((p[0] + 2 * p[1] + p[2]) / 4);
        }
    return g;
}

// Returns the bytes of the written file, so a caller may use the same path again for its next
// image. A failed write ends the program.
std::string imageFile(const ocrelle::Bitmap& image, const QString& path)
{
    if (!ocrelle::WriteImageFile(image, path.toLocal8Bit().constData()))
        std::exit(1);
    return readFile(path);
}

void imageAndRecognitionSeeds(const QString& dir)
{
    ocrelle::Bitmap small;
    // At 37 pixels a colour row has 111 bytes and a gray one 37, neither a multiple of four, so
    // the BMP rows need padding.
    small.allocate(37, 23, 24);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) {
            uint8_t* p = small.row(y) + 3 * x;
            // No product passes 255 at this size: the largest are 252, 242 and 174. A larger
            // picture would wrap around.
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 11);
            p[2] = uint8_t((x + y) * 3);
        }
    const ocrelle::Bitmap gray = grayOf(small);
    int n = 0;
    // The cast gives both pointers one type, which the braced list needs, since gray is const and
    // small is not.
    for (const ocrelle::Bitmap* image : {static_cast<const ocrelle::Bitmap*>(&small), &gray}) {
        const std::string bmp = imageFile(*image, dir + "/i.bmp");
        // The leading character is the byte by which the target picks its reader: 0 for BMP from
        // memory, 1 for BMP from a file, 2 for JPEG, 3 for TIFF.
        seed("image_fuzz", "bmp" + std::to_string(n), '\0' + bmp);
        seed("image_fuzz", "bmpfile" + std::to_string(n), '\1' + bmp);
        seed("image_fuzz", "jpeg" + std::to_string(n), '\2' + imageFile(*image, dir + "/i.jpg"));
        seed("image_fuzz", "tiff" + std::to_string(n), '\3' + imageFile(*image, dir + "/i.tif"));
        ++n;
    }

    // One page of each document, for the reader the scan command uses on it.
    const std::pair<docgen::DocType, char> pages[] = {{docgen::DocType::SecondGeneration, 0},
                                                      {docgen::DocType::FirstGeneration, 1},
                                                      {docgen::DocType::DrivePermit, 2},
                                                      {docgen::DocType::Passport, 3},
                                                      {docgen::DocType::PassportZone, 4}};
    for (const auto& [type, reader] : pages) {
        docgen::Options o;
        o.type = type;
        o.seed = 7;
        o.noise = docgen::EnvelopeNoise(type, 1.0);
        const docgen::Document d = docgen::Generate(o);
        // The number paired with the type goes in front as a raw byte and must match the case in
        // the recognition target's switch.
        seed("recognition_fuzz", docgen::TypeName(type), reader + imageFile(grayOf(d.page), dir + "/page.bmp"));
        // Only documents with machine-readable lines give this seed; the line feed between them is
        // where the target cuts.
        if (!d.truth.holder.mrz1.empty())
            seed("mrz_fuzz", docgen::TypeName(type), d.truth.holder.mrz1 + "\n" + d.truth.holder.mrz2);
    }
    // The second line has five characters, one fewer than the target wants before it formats a
    // date.
    seed("mrz_fuzz", "short", "P<CHN\n12345");
}

void lexiconSeeds()
{
    const std::vector<lexbuild::Form> forms = {{"hello"}, {"Paris"}, {"USA"}, {"McDonald"}, {"world"}, {"o'clock"}};
    int n = 0;
    // Walks the corruptions by number, so each value up to Last gives two seeds, one per version.
    for (int c = 0; c <= static_cast<int>(lexbuild::Corruption::Last); ++c)
        for (int version : {5, 6}) {
            lexbuild::Options o;
            o.version = version;
            o.blockSize = 256;
            o.corruption = static_cast<lexbuild::Corruption>(c);
            seed("lexicon_fuzz", "seed" + std::to_string(n++) + ".lex", lexbuild::Build(forms, o));
        }
    // German compounds, sound and with each compound-table corruption.
    std::vector<lexbuild::Form> german = {{"haus"}, {"t\xFCr"}, {"stra\xDF" "e"}, {"bzw"}, {"fach"}, {"zumBeispiel"}};
    for (auto& f : german)
        lexbuild::ApplyCompoundNote(f, "tail", 2);
    // The notes go by position in the list above: 0 and 1 are haus and t\xFCr, 3 is bzw, 4 fach, 5
    // zumBeispiel. Reordering the words would move the notes to others.
    for (int i : {0, 1})
        lexbuild::ApplyCompoundNote(german[static_cast<size_t>(i)], "head", 1);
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
        // The counter runs on from the first loop, so these files do not replace the earlier ones.
        seed("lexicon_fuzz", "seed" + std::to_string(n++) + ".lex", lexbuild::Build(german, o));
    }
}

void tovrinSeeds()
{
    int n = 0;
    // HugeMaxResults is the upper end of the walk; a corruption numbered after it would get no
    // seed.
    for (int c = 0; c <= static_cast<int>(tovbuild::Corruption::HugeMaxResults); ++c)
        for (bool hungarian : {false, true}) {
            // Built anew on each pass, so a corruption never carries over to the next seed.
            tovbuild::Spec spec = hungarian ? tovtest::HungarianSpec() : tovtest::PolishSpec();
            spec.corruption = static_cast<tovbuild::Corruption>(c);
            const std::vector<uint8_t> bytes = tovbuild::Build(spec);
            // The first byte picks the language: odd Hungarian, even Polish.
            seed("tovrin_fuzz", "seed" + std::to_string(n++), char(hungarian ? 1 : 0) + std::string(bytes.begin(), bytes.end()));
        }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds <folder>\n");
        return 2;
    }
    root = argv[1];
    // Scratch space shared by the steps below, removed with its contents when main returns.
    QTemporaryDir work;
    chipAndPhotoSeeds(work.path());
    profileSeeds();
    setSeeds();
    watchSeeds(work.path());
    imageAndRecognitionSeeds(work.path());
    lexiconSeeds();
    tovrinSeeds();
    return 0;
}
