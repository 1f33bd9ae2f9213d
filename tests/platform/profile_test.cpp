/*
 * Runs the INI functions against real files in a temporary directory and checks both the text they
 * return and the exact bytes left on disk. A typical test lays raw bytes at the fixture's path,
 * calls the functions by file, section and key, then looks at the file again, so encoding, line
 * ends and spacing count as much as values. Further tests cover what a path can be besides a plain
 * file, failed writes, permissions, and changes made between two reads. The functions take the
 * path on each call, so the file itself is the state the calls share.
 */
#include "profile.h"

#include "gbk_qt.h"
#include "filesizelimit.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <future>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <ctime>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Expected bytes have to be in the file's own encoding, so literals with Chinese characters pass
// through here before they are compared with bytes().
QByteArray g(const QString& text) { return gbk::encode(text); }

class Profile : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Built from dir, so it has to stay declared after it: members are initialized in the order of
    // their declaration.
    QString path = dir.file(QStringLiteral("schema.ini"));

    // Does not go through the functions under test, so a test can lay down contents that
    // writeString would refuse or would format differently.
    void put(const QByteArray& bytes) { dir.write(QStringLiteral("schema.ini"), bytes); }
    QByteArray bytes() const { return dir.read(QStringLiteral("schema.ini")); }
};

TEST_F(Profile, ChangingOneKeyKeepsEveryOtherByte)
{
    // The blanks around "Name = ", the indent of Port, the empty line and both comments are there
    // to show which bytes a write may touch.
    const QByteArray before = g(u"; 读卡器设置\r\n"
                                u"[Setting]\r\n"
                                u"Name = 张三 \r\n"
                                u"  Port=1001\r\n"
                                u"\r\n"
                                u"[打印]\r\n"
                                u"标题=居民身份证\r\n"
                                u"\t; 末尾\r\n"_s);
    put(before);
    // The name is found in another case, and the blank after the value in the file is not part of
    // the result.
    EXPECT_EQ(profile::readString(path, "setting", "name"), u"张三"_s);
    EXPECT_EQ(profile::readString(path, u"打印"_s, u"标题"_s), u"居民身份证"_s);

    ASSERT_TRUE(profile::writeString(path, "Setting", "Port", "1002"));
    // The changed line is built anew as key=value, so the indent of Port goes, while the untouched
    // Name line keeps its odd spacing.
    QByteArray expect = before;
    expect.replace("  Port=1001\r\n", "Port=1002\r\n");
    EXPECT_EQ(bytes(), expect);

    ASSERT_TRUE(profile::writeString(path, u"打印"_s, u"标题"_s, u"临时身份证"_s));
    expect.replace(g(u"标题=居民身份证"_s), g(u"标题=临时身份证"_s));
    EXPECT_EQ(bytes(), expect);

    // The same value again does not rewrite the line's own spacing.
    ASSERT_TRUE(profile::writeString(path, "Setting", "Name", u"张三"_s));
    EXPECT_EQ(bytes(), expect);
}

// One file holds all the oddities, and each case looks up one of them. A key above the first
// header cannot be reached, not even with an empty section name.
TEST_F(Profile, ReadsAsWindowsDoes)
{
    put(g(u"top=outside\n"
          u"[Setting]\n"
          u"Port = 1001  \n"
          u"EMPTY=\n"
          u"Quoted=\"  spaced  \"\n"
          u"Single='x'\n"
          u"Half=\"x\n"
          u";Hidden=1\n"
          u"NoEquals\n"
          u"Long=一二三四五\r\n"
          u"Dup=first\n"
          u"dup=second\n"
          u"[ spaced ]\n"
          u"k=v\n"
          u"[setting]\n"
          u"Other=later\n"
          u"[Tail]\n"
          u"Last=end"_s));
    // buffer counts GBK bytes including a terminator. Size 6 leaves 5 bytes, which hold two
    // double-byte characters and half of a third, and the half is dropped; size 7 leaves 6 bytes
    // and gives three.
    struct Case { const char* section; const char* key; const char* def; int buffer; QString expect; };
    // One matching pair of quotes is taken off and the blanks inside it stay, while a lone quote
    // is kept as text. An empty value is a found value and does not give the default. The default
    // is itself trimmed at its end and cut to the buffer.
    const Case cases[] = {
        {"Setting", "Port", "d", 200, "1001"},
        {"SETTING", "pORT", "d", 200, "1001"},
        {" Setting ", " Port ", "d", 200, "1001"},
        {"Setting", "EMPTY", "d", 200, ""},
        {"Setting", "Quoted", "d", 200, "  spaced  "},
        {"Setting", "Single", "d", 200, "x"},
        {"Setting", "Half", "d", 200, "\"x"},
        {"Setting", ";Hidden", "d", 200, "d"},
        {"Setting", "Hidden", "d", 200, "d"},
        {"Setting", "NoEquals", "d", 200, "d"},
        {"Setting", "Long", "d", 200, u"一二三四五"_s},
        {"Setting", "Long", "d", 6, u"一二"_s},
        {"Setting", "Long", "d", 7, u"一二三"_s},
        {"Setting", "Long", "d", 0, ""},
        {"Setting", "Dup", "d", 200, "first"},
        {"spaced", "k", "d", 200, "v"},
        {"Setting", "Other", "d", 200, "d"}, // only the first section of a name counts
        {"Tail", "Last", "d", 200, "end"},
        {"", "top", "d", 200, "d"},
        {"Missing", "Port", "def  ", 200, "def"},
        {"Missing", "Port", "abcdef", 4, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(profile::readString(path, c.section, c.key, c.def, c.buffer), c.expect)
            << c.section << "/" << c.key << "/" << c.buffer;

    EXPECT_EQ(profile::readString(dir.file("absent.ini"), "Setting", "Port", "none"), "none");
}

TEST_F(Profile, ReadsIntegers)
{
    put("[N]\r\na=12abc\r\nb=-7\r\nc=\r\nd=abc\r\ne= +3 \r\nf=99999999999\r\ng=-99999999999\r\nh=\"42\"\r\n");
    struct Case { const char* key; int expect; };
    // Reading stops at the first character that is no digit, so 12abc gives 12. A key that is
    // there but holds no number gives 0; the default 5 is for a missing key. Values beyond the
    // range of int end at its limits instead of wrapping around.
    const Case cases[] = {{"a", 12}, {"b", -7}, {"c", 0}, {"d", 0}, {"e", 3},
                          {"f", INT_MAX}, {"g", INT_MIN}, {"h", 42}, {"missing", 5}};
    for (const Case& c : cases)
        EXPECT_EQ(profile::readInt(path, "n", c.key, 5), c.expect) << c.key;
}

TEST_F(Profile, WritesInPlaceInItsSectionOrAtTheEnd)
{
    // No value in before means that there is no file at all, which is a different start from a
    // file of zero bytes.
    struct Case { const char* name; std::optional<QByteArray> before; QString section, key, value; QByteArray after; };
    // Written lines end in CR LF even in a file that uses LF, and the other lines keep their own
    // ends. A new key goes right behind the last key of its section, ahead of the blank line and
    // comment that lead to the next one. A last line without an end gets one first, or the new
    // text would run on from it.
    const Case cases[] = {
        {"creates the file", std::nullopt, "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"empty file", QByteArray(), "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"replaces in place", "[S]\nk=old\nz=1\n", "S", "k", "new", "[S]\nk=new\r\nz=1\n"},
        {"keeps the file's spelling", "[Setting]\r\nPort=1\r\n", "setting", "PORT", "2", "[Setting]\r\nPort=2\r\n"},
        {"appends after the last key", "[A]\r\na=1\r\n\r\n;next\r\n[B]\r\nb=1\r\n", "A", "c", "3",
         "[A]\r\na=1\r\nc=3\r\n\r\n;next\r\n[B]\r\nb=1\r\n"},
        {"section without keys", "[A]\r\n[B]\r\n", "A", "x", "1", "[A]\r\nx=1\r\n[B]\r\n"},
        {"new section after an open last line", "[A]\r\na=1", "B", "b", "2", "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
        {"new key after an open last line", "[A]\r\na=1", "A", "b", "2", "[A]\r\na=1\r\nb=2\r\n"},
        {"GBK text", std::nullopt, u"打印"_s, u"标题"_s, u"张三·李"_s, g(u"[打印]\r\n标题=张三·李\r\n"_s)},
        {"key names are trimmed", "[S]\r\nk=1\r\n", " S ", " k ", "2", "[S]\r\nk=2\r\n"},
    };
    for (const Case& c : cases) {
        // The cases share one path, so the file of the case before has to go or the cases without
        // a file would not start from none.
        QFile::remove(path);
        if (c.before)
            put(*c.before);
        EXPECT_TRUE(profile::writeString(path, c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(bytes(), c.after) << c.name;
        // Read back with the names as they were passed, so the padded " S " and " k " have to find
        // the trimmed ones.
        EXPECT_EQ(profile::readString(path, c.section, c.key), c.value) << c.name;
    }
}

TEST_F(Profile, DeletesKeysAndSections)
{
    // Key a and section A each occur twice in different case, to show that listing and deleting
    // treat the repeats differently.
    const QByteArray start = "[A]\r\na=1\r\nb=2\r\nA=3\r\n;c\r\n[B]\r\nb=1\r\n[a]\r\nx=1\r\n";
    put(start);
    // A repeated name is listed once in its first spelling, and the keys come from the first
    // section alone, so x is not among them.
    EXPECT_EQ(profile::sections(path), QStringList({"A", "B"}));
    EXPECT_EQ(profile::keys(path, "a"), QStringList({"a", "b"}));

    // Both a=1 and A=3 go: were only the first removed, the next read would find the second.
    ASSERT_TRUE(profile::deleteKey(path, "a", "A"));
    EXPECT_EQ(bytes(), "[A]\r\nb=2\r\n;c\r\n[B]\r\nb=1\r\n[a]\r\nx=1\r\n");
    // Both sections of the name go, along with the comment line inside the first one.
    ASSERT_TRUE(profile::deleteSection(path, "A"));
    EXPECT_EQ(bytes(), "[B]\r\nb=1\r\n");

    // Deleting what is not there counts as success and leaves the bytes alone. With an absent file
    // it must not create one either.
    EXPECT_TRUE(profile::deleteKey(path, "B", "missing"));
    EXPECT_TRUE(profile::deleteSection(path, "missing"));
    EXPECT_EQ(bytes(), "[B]\r\nb=1\r\n");

    const QString absent = dir.file("absent.ini");
    EXPECT_TRUE(profile::deleteKey(absent, "B", "b"));
    EXPECT_TRUE(profile::deleteSection(absent, "B"));
    EXPECT_FALSE(QFile::exists(absent));
    EXPECT_TRUE(profile::keys(absent, "B").isEmpty());
    EXPECT_TRUE(profile::sections(absent).isEmpty());
}

TEST_F(Profile, FailedWritesReportAndLeaveTheFile)
{
    const QByteArray start = "[S]\r\nk=1\r\n";
    put(start);

    // Names and values that would turn into other lines are refused.
    EXPECT_FALSE(profile::writeString(path, "S", "k", "2\r\n[T]\r\nx=1"));
    EXPECT_FALSE(profile::writeString(path, "S", "a=b", "1"));
    EXPECT_FALSE(profile::writeString(path, "S", ";k", "1"));
    // Names are trimmed, so a key of one blank is an empty key.
    EXPECT_FALSE(profile::writeString(path, "S", " ", "1"));
    EXPECT_FALSE(profile::writeString(path, "S]x", "k", "1"));
    EXPECT_FALSE(profile::writeString(path, "", "k", "1"));
    // So are values GBK cannot hold, which would be stored as other characters.
    EXPECT_FALSE(profile::writeString(path, "S", "k", QString(QChar(0xFFFD))));
    EXPECT_FALSE(profile::writeString(path, "S", "k", QStringLiteral("한글")));
    EXPECT_EQ(bytes(), start);

    // Only the file loses its write permission, not its folder, so a new file could still be
    // renamed over it. The write has to fail all the same.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_FALSE(profile::writeString(path, "S", "k", "2"));
    EXPECT_FALSE(profile::writeString(path, "T", "k", "2"));
    EXPECT_FALSE(profile::deleteKey(path, "S", "k"));
    EXPECT_FALSE(profile::deleteSection(path, "S"));
    EXPECT_EQ(bytes(), start);
    EXPECT_EQ(profile::readString(path, "S", "k"), "1");

    // Neither a missing parent folder nor a path that is itself a folder can take the file.
    EXPECT_FALSE(profile::writeString(dir.file("no/such/folder/x.ini"), "S", "k", "1"));
    EXPECT_FALSE(profile::writeString(dir.path(), "S", "k", "1"));
}

TEST_F(Profile, AFifoReadsAsMissingAndIsNotWritten)
{
    // Opening a FIFO to read normally blocks until some process opens it to write, so a plain open
    // in the code under test would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // On a thread: reads that wait for the FIFO's writer are let go after
    // 30 s by writers opening it, and fail the test.
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread reader([&] {
        EXPECT_EQ(profile::readString(path, "Setting", "FindCardTimerInterval", "1000"), "1000");
        EXPECT_EQ(profile::readInt(path, "Progtype", "Type", 7), 7);
        EXPECT_TRUE(profile::sections(path).isEmpty());
        EXPECT_FALSE(profile::writeString(path, "Setting", "FindCardTimerInterval", "500"));
        done.set_value();
    });
    // Recorded before the loop below lets a stuck reader go, since after that the future becomes
    // ready in either case.
    const bool inTime = finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Repeated because each of the four calls in the thread may block on its own. With O_NONBLOCK
    // the open fails at once when nobody is reading; when it succeeds, it releases the waiting
    // reader and the close then gives it end of file.
    while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    // The thread uses done and this fixture, and destroying a thread that was not joined would end
    // the whole program.
    reader.join();
    EXPECT_TRUE(inTime) << "a read waited on the FIFO";
    EXPECT_FALSE(QFileInfo(path).isFile()); // still the FIFO
}

TEST_F(Profile, AFullDiskFailsTheWriteAndKeepsTheOldFile)
{
    const QByteArray start = "[S]\r\nk=1\r\n";
    put(start);
    // The old contents take 10 bytes and the limit is 8, so neither the changed file nor the
    // longer one with a new section can be stored whole.
    testsupport::withFileSizeLimit(8, [this] {
        EXPECT_FALSE(profile::writeString(path, "S", "k", "2"));
        EXPECT_FALSE(profile::writeString(path, "T", "k", "2"));
    });
    EXPECT_EQ(bytes(), start);
}

TEST_F(Profile, KeepsThePermissionsOfTheFile)
{
    put("[S]\r\nk=1\r\n");
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path, owner));
    ASSERT_TRUE(profile::writeString(path, "S", "k", "2"));
    // Qt also reports what the current user may do, in the ReadUser and WriteUser bits. They were
    // not part of what was set, so they are masked out before comparing.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), owner);
}

// The last text read is given again only when everything it was read by is
// the same: each name, file, default and size gets its own.
TEST_F(Profile, EachReadOfAnUnchangedFileGivesItsOwnText)
{
    put("[S]\r\nk=1\r\nj=22\r\n[T]\r\nk=3\r\n");
    const QString other = dir.write(QStringLiteral("other.ini"), "[S]\r\nk=9\r\n");
    // The second round repeats every lookup after others have come between, and the doubled first
    // read covers an immediate repeat.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(profile::readString(path, "S", "k"), "1");
        EXPECT_EQ(profile::readString(path, "S", "k"), "1");
        EXPECT_EQ(profile::readString(path, "S", "j"), "22");
        EXPECT_EQ(profile::readString(path, "T", "k"), "3");
        EXPECT_EQ(profile::readString(other, "S", "k"), "9");
        EXPECT_EQ(profile::readString(path, "S", "x", "d1"), "d1");
        EXPECT_EQ(profile::readString(path, "S", "x", "d2"), "d2");
        // Size 2 has room for one byte and the terminator, so 22 is cut to 2. The next read with
        // the default size must not get that cut text.
        EXPECT_EQ(profile::readString(path, "S", "j", "", 2), "2");
        EXPECT_EQ(profile::readString(path, "S", "j"), "22");
    }
}

TEST_F(Profile, ReadsTheFileAfreshEachCall)
{
    put("[S]\r\nk=1\r\n");
    EXPECT_EQ(profile::readString(path, "S", "k"), "1");
    // The new contents are as long as the old, so the size alone does not show the change.
    put("[S]\r\nk=2\r\n");
    EXPECT_EQ(profile::readString(path, "S", "k"), "2");
    EXPECT_EQ(profile::readInt(path, "S", "k", 0), 2);
}

// A file is never taken for an earlier state of itself: not after a write
// through these functions, not when another program rewrites it in place
// with the same size and puts its old time stamp back.
TEST_F(Profile, AChangeOfTheSameSizeAndTimeStampIsSeen)
{
    // Sets access and modification time two days back. The inode's change time cannot be set this
    // way and still moves with each rewrite.
    const auto oldTimes = [this] {
        const timespec twoDaysAgo {time(nullptr) - 2 * 86400, 0};
        const timespec times[2] = {twoDaysAgo, twoDaysAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    const auto rewrite = [this](const QByteArray& bytes) {
        // Opening with ReadWrite does not truncate, so the new bytes must be as many as the old.
        // The file is flushed and closed when f goes out of scope, before the next read.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)); // in place: the same file
        f.write(bytes);
    };
    put("[S]\r\nk=1\r\n");
    oldTimes();
    EXPECT_EQ(profile::readString(path, "S", "k"), "1");
    // The repeat makes sure that a remembered text would already be in use when the file changes
    // beneath it.
    EXPECT_EQ(profile::readString(path, "S", "k"), "1");
    rewrite("[S]\r\nk=2\r\n");
    oldTimes();
    EXPECT_EQ(profile::readString(path, "S", "k"), "2");

    ASSERT_TRUE(profile::writeString(path, "S", "k", "3"));
    EXPECT_EQ(profile::readInt(path, "S", "k", 0), 3);
    rewrite("[S]\r\nk=4\r\n");
    EXPECT_EQ(profile::readInt(path, "S", "k", 0), 4);
    // Adding j has to start from the k=4 now on disk; starting from the k=3 written earlier would
    // undo the other program's change.
    ASSERT_TRUE(profile::writeString(path, "S", "j", "5"));
    EXPECT_EQ(bytes(), "[S]\r\nk=4\r\nj=5\r\n");
}

// A value is cut before it is decoded, and a value that is not GBK is no
// value: read as it is it would be written back as other characters.
TEST_F(Profile, ValuesThatAreNotGbkReadAsMissing)
{
    // The literal is split after \xFF because b would otherwise be read as another hex digit. In
    // lead the byte D5 has no second byte, while in cut D5 C5 is a whole character followed by a
    // bad byte.
    put("[S]\r\nbad=a\xFF" "b\r\nlead=ab\xD5\r\ncut=ab\xD5\xC5\xFF\r\nlong=" + QByteArray(1 << 24, 'x') + "\r\n");
    struct Case { const char* key; int buffer; QString expect; };
    // For cut, size 5 keeps the 4 bytes of ab张 and leaves the bad byte out, so the same value that
    // fails whole is good when cut.
    const Case cases[] = {
        {"bad", 200, "def"},
        {"lead", 200, "def"},
        {"cut", 200, "def"},
        // What is cut off is not read: the head is whole GBK.
        {"cut", 5, u"ab张"_s},
        {"long", 4, "xxx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(profile::readString(path, "S", c.key, "def", c.buffer), c.expect) << c.key << "/" << c.buffer;
}

TEST_F(Profile, ConcurrentWritersLoseNothing)
{
    // Each write changes a file that the other thread is changing too. Had one started from
    // contents the other then replaced, a key would be lost and the count would fall below 2 * 40.
    auto writer = [this](const char* prefix) {
        for (int i = 0; i < 40; ++i)
            profile::writeString(path, "S", prefix + QString::number(i), QString::number(i));
    };
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    EXPECT_EQ(profile::keys(path, "S").size(), 80);
    EXPECT_EQ(profile::readInt(path, "S", "a39", -1), 39);
    EXPECT_EQ(profile::readInt(path, "S", "b39", -1), 39);
}

} // namespace
