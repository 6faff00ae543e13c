// The profile records, Profiles.ini and the edits of the profile list,
// without any window.
#include "tests/support/qt_helpers.h"
#include "link/connection.h"
#include "ui/options/profile_colors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace kestrovan;
using kestrovan::test::readFile;
using kestrovan::test::writeFile;

namespace {

// Lines joined as the file holds them, each ended by CR LF.
QByteArray crlf(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

// The default profile's file: nine lines, the last holding the stored value that
// kActiveTitleBarColor names.
const QByteArray kDefaultFile = crlf({"TEST Connection", "192.168.1.100", "root", "vekru", "21", "23", "0",
                                      "[~]$", "-2147483646"});

// Three profiles that cover a prompt with a trailing blank, an empty password, non-default ports,
// passive 1 and an empty colour line.
QByteArray threeProfiles()
{
    return crlf({"Living room", "10.0.0.5", "root", "pw1", "21", "23", "0", "# ", "255",
                 "Cellar", "azbox.lan", "admin", "", "2121", "2323", "1", "[root@azbox ~]#", "",
                 "Roof", "192.168.0.9", "root", "secret", "21", "23", "0", "$", "-2147483646"});
}

// Fills every field with fixed values derived from the name. The colour stays empty unless one is
// given.
Profile makeProfile(const QString &name, std::optional<std::int32_t> color = std::nullopt)
{
    Profile p;
    p.name = name;
    p.host = name + QStringLiteral(".lan");
    p.user = QStringLiteral("root");
    p.password = QStringLiteral("pw");
    p.ftpPort = 21;
    p.telnetPort = 23;
    p.prompt = QStringLiteral("#");
    p.color = color;
    return p;
}

// Profile i gets the name Pi and the colour i, so the profiles also differ by colour.
std::vector<Profile> manyProfiles(int count)
{
    std::vector<Profile> list;
    for (int i = 0; i < count; ++i)
        list.push_back(makeProfile(QStringLiteral("P%1").arg(i), i));
    return list;
}

// Masks for the owner's read and write bits and for every group and other bit, used to check that
// a file belongs to its owner only.
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

TEST(ProfilesFile, DefaultProfileIsNineLinesEndingInTheTitleBarColour)
{
    // profilesToBytes writes nine lines for each profile, each line ending in CR LF.
    EXPECT_EQ(profilesToBytes({defaultProfile()}), kDefaultFile);
}

TEST(ProfilesFile, ReadsThreeProfilesFieldByField)
{
    const auto read = profilesFromBytes(threeProfiles());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 3u);
    const Profile &cellar = (*read)[1];
    EXPECT_EQ(cellar.name, QStringLiteral("Cellar"));
    EXPECT_EQ(cellar.host, QStringLiteral("azbox.lan"));
    EXPECT_EQ(cellar.user, QStringLiteral("admin"));
    EXPECT_EQ(cellar.password, QStringLiteral(""));
    EXPECT_EQ(cellar.ftpPort, 2121);
    EXPECT_EQ(cellar.telnetPort, 2323);
    EXPECT_TRUE(cellar.passive);
    EXPECT_EQ(cellar.prompt, QStringLiteral("[root@azbox ~]#"));
    // An empty colour line reads as no colour, not as 0.
    EXPECT_FALSE(cellar.color);
    EXPECT_EQ((*read)[0].prompt, QStringLiteral("# ")); // texts keep their blanks
    EXPECT_EQ((*read)[0].color, 255);
    EXPECT_EQ((*read)[2].color, kActiveTitleBarColor);
    // Written back byte for byte, the empty colour line included.
    EXPECT_EQ(profilesToBytes(*read), threeProfiles());
}

TEST(ProfilesFile, LineEndsAndNumberForms)
{
    const auto reference = profilesFromBytes(threeProfiles());
    ASSERT_TRUE(reference);
    QByteArray lfOnly = threeProfiles();
    // Three forms that must read the same as the reference: LF-only line ends, no line end after
    // the last line, and blanks around numbers.
    lfOnly.replace("\r\n", "\n");
    QByteArray noFinalEnd = threeProfiles();
    noFinalEnd.chop(2);
    QByteArray blanks = threeProfiles();
    // Blanks and a tab around a port or a colour are ignored when the number is read, while text
    // fields keep theirs.
    blanks.replace("\r\n2121\r\n", "\r\n  2121 \r\n").replace("\r\n255\r\n", "\r\n 255\t\r\n");
    for (const QByteArray &bytes : {lfOnly, noFinalEnd, blanks}) {
        const auto read = profilesFromBytes(bytes);
        ASSERT_TRUE(read) << bytes.toStdString();
        EXPECT_EQ(*read, *reference) << bytes.toStdString();
    }

    // Ports and the passive flag take the number a line begins with.
    const auto loose = profilesFromBytes(crlf({"n", "h", "u", "p", "21abc", "x23", " -5", "", "0"}));
    ASSERT_TRUE(loose);
    EXPECT_EQ((*loose)[0].ftpPort, 21);
    EXPECT_EQ((*loose)[0].telnetPort, 0);
    EXPECT_TRUE((*loose)[0].passive);
    // A colour line "0" reads as colour 0, which differs from the empty line's no colour.
    EXPECT_EQ((*loose)[0].color, 0);
}

TEST(ProfilesFile, FilesThatAreNotWholeProfiles)
{
    QByteArray eightLines = threeProfiles();
    // Removing the last profile's colour line leaves 26 lines, not a multiple of nine.
    eightLines.chop(QByteArray("-2147483646\r\n").size());
    const QByteArray withColour = crlf({"n", "h", "u", "p", "21", "23", "0", "$"});
    const QByteArray tooMany = profilesToBytes(manyProfiles(102));
    // Each case must make the whole read fail. The colour line is read strictly, unlike the ports:
    // only an empty line or a whole number in the signed 32-bit range passes.
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"last profile of eight lines", eightLines},
        {"an empty line after the last profile", threeProfiles() + "\r\n"},
        {"an empty LF line after the last profile", threeProfiles() + "\n"},
        {"a colour that is not a number", withColour + "red\r\n"},
        {"a colour with text after the number", withColour + "12 red\r\n"},
        {"a colour beyond 32 bits", withColour + "2147483648\r\n"},
        {"a colour below 32 bits", withColour + "-2147483649\r\n"},
        {"a bare sign as colour", withColour + "-\r\n"},
        {"102 profiles", tooMany},
        {"an empty file", QByteArray()},
        {"a lone line end", QByteArray("\r\n")},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(profilesFromBytes(c.bytes)) << c.what;

    // 101 profiles is the most that reads, and the smallest 32-bit value, -2147483648, is a valid
    // colour.
    const auto hundredOne = profilesFromBytes(profilesToBytes(manyProfiles(100)) + withColour + "-2147483648\r\n");
    ASSERT_TRUE(hundredOne);
    EXPECT_EQ(hundredOne->size(), 101u);
    EXPECT_EQ(hundredOne->back().color, std::numeric_limits<std::int32_t>::min());
}

TEST(ProfilesFile, LineBreaksInFieldsAreTakenOut)
{
    // Line breaks are removed from every written field, the name and the prompt included.
    Profile p = makeProfile(QStringLiteral("Two\r\nlines"), 7);
    p.host = QStringLiteral("10.0.0.1\n");
    p.user = QStringLiteral("\rroot");
    p.password = QStringLiteral("a\nb\rc");
    p.prompt = QStringLiteral("#\r\n");
    EXPECT_EQ(profilesToBytes({p}),
              crlf({"Twolines", "10.0.0.1", "root", "abc", "21", "23", "0", "#", "7"}));

    // Other control characters leave the connection fields too.
    p.host = QStringLiteral("10.0.0.1\t");
    // Control characters such as 0x01, DEL and U+0085 are also removed from the connection fields
    // on writing, so the output matches the line-break case.
    p.password = QStringLiteral("a\x01" "b\x7f") + QChar(0x85) + QStringLiteral("c");
    EXPECT_EQ(profilesToBytes({p}),
              crlf({"Twolines", "10.0.0.1", "root", "abc", "21", "23", "0", "#", "7"}));
}

// A lone CR, a TAB or another control character inside a connection field
// of the file never reaches the receiver: it is gone as the file is read.
TEST(ProfilesFile, ControlCharactersInTheFileAreTakenOutOfTheConnectionFields)
{
    // Port lines are cleaned before their number is read, so "2\r1" gives 21 and "23\x02" gives
    // 23.
    const auto read = profilesFromBytes(
        crlf({"Name\t1", " 10.0.0.\r1", "ro\x01" "ot", "az\rbox\x1b\x7f", "2\r1", "23\x02", "0", "$", ""}));
    ASSERT_TRUE(read);
    const Profile &p = (*read)[0];
    EXPECT_EQ(p.host, QStringLiteral(" 10.0.0.1"));
    EXPECT_EQ(p.user, QStringLiteral("root"));
    EXPECT_EQ(p.password, QStringLiteral("azbox"));
    EXPECT_EQ(p.ftpPort, 21) << "read as the field would be once the CR is out";
    EXPECT_EQ(p.telnetPort, 23);
    EXPECT_EQ(p.name, QStringLiteral("Name\t1")) << "the name goes nowhere but the list";
}

TEST(ProfilesFile, SingleByteNamesSurviveByteForByte)
{
    // Builds the 128 bytes 0x80 to 0xFF to check the single-byte text mapping in both directions.
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high += char(b);
    const QByteArray bytes = crlf({high, "h", "u", high.right(40), "21", "23", "0", "\xA4 >", ""});
    const auto read = profilesFromBytes(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[0].name.size(), 128);
    EXPECT_EQ((*read)[0].name[0], QChar(0x20AC)); // 0x80 is the euro sign
    EXPECT_EQ((*read)[0].name[1], QChar(0x81)); // an undefined byte keeps its value
    // Every byte, mapped or undefined, comes back unchanged on writing.
    EXPECT_EQ(profilesToBytes(*read), bytes);

    // A character that has no byte becomes "?".
    EXPECT_EQ(profilesToBytes({makeProfile(QString::fromUtf8("Кухня €"))}).left(9), QByteArray("????? \x80\r\n"));
}

TEST(ProfilesFile, SaveWritesTheWholeFileForItsOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Profiles.ini"));
    // A longer old file with open permissions shows that saving replaces the whole file and leaves
    // it for its owner only.
    writeFile(path, QByteArray(5000, 'x'));
    QFile(path).setPermissions(QFileDevice::Permissions(0x6666)); // read and write for all

    const auto list = *profilesFromBytes(threeProfiles());
    ASSERT_TRUE(saveProfiles(path, list));
    EXPECT_EQ(readFile(path), threeProfiles());
    EXPECT_EQ(QFile(path).permissions() & (kOwnerOnly | kOthers), kOwnerOnly);
    // Nothing is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Profiles.ini")});

    // Saving into a folder that does not exist returns false.
    EXPECT_FALSE(saveProfiles(dir.filePath(QStringLiteral("no such folder/Profiles.ini")), list));
}

TEST(ProfilesFile, StartUpLoadCreatesReadsOrReplaces)
{
    using Outcome = LoadedProfiles::Outcome;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Profiles.ini"));
    const QString backup = path + QStringLiteral(".bak");

    // First start: the default profile's file, for its owner only.
    auto first = loadProfiles(path);
    EXPECT_EQ(first.outcome, Outcome::Created);
    EXPECT_EQ(first.profiles, std::vector<Profile>{defaultProfile()});
    EXPECT_EQ(readFile(path), kDefaultFile);
    EXPECT_EQ(QFile(path).permissions() & (kOwnerOnly | kOthers), kOwnerOnly);

    // A readable file is read and left as it is.
    writeFile(path, threeProfiles());
    auto read = loadProfiles(path);
    EXPECT_EQ(read.outcome, Outcome::Read);
    EXPECT_EQ(read.profiles.size(), 3u);
    EXPECT_EQ(readFile(path), threeProfiles());
    EXPECT_FALSE(QFile::exists(backup));

    // One that is not whole profiles is kept as .bak, replacing an older
    // .bak, and the default takes its name.
    writeFile(backup, "older backup");
    // The extra empty line means the file is not whole profiles.
    const QByteArray broken = threeProfiles() + "\r\n";
    writeFile(path, broken);
    // Replaced: the broken bytes go to the .bak, overwriting the older one, and the default
    // profile is written at the path.
    auto replaced = loadProfiles(path);
    EXPECT_EQ(replaced.outcome, Outcome::Replaced);
    EXPECT_EQ(replaced.profiles, std::vector<Profile>{defaultProfile()});
    EXPECT_EQ(readFile(backup), broken);
    EXPECT_EQ(readFile(path), kDefaultFile);

    // Nowhere to write: the default profile in memory.
    auto inMemory = loadProfiles(dir.filePath(QStringLiteral("no such folder/Profiles.ini")));
    EXPECT_EQ(inMemory.outcome, Outcome::InMemory);
    EXPECT_EQ(inMemory.profiles, std::vector<Profile>{defaultProfile()});
}

TEST(ProfileEdits, AddTakesTheFormWithoutColourUpToTheLimit)
{
    // Add appends the form at the end and selects it, dropping the form's colour 1234. The other
    // profiles are unchanged.
    auto edit = addProfile(manyProfiles(3), makeProfile(QStringLiteral("New"), 1234));
    ASSERT_TRUE(edit);
    ASSERT_EQ(edit->profiles.size(), 4u);
    EXPECT_EQ(edit->selected, 3);
    EXPECT_EQ(edit->profiles[3], makeProfile(QStringLiteral("New")));
    EXPECT_EQ(edit->profiles[1], manyProfiles(3)[1]);

    // A list of 100 may grow to 101; a list of 101 is refused.
    EXPECT_TRUE(addProfile(manyProfiles(100), makeProfile(QStringLiteral("101st"))));
    EXPECT_FALSE(addProfile(manyProfiles(101), makeProfile(QStringLiteral("102nd"))));
}

TEST(ProfileEdits, UpdateKeepsTheColour)
{
    Profile form = makeProfile(QStringLiteral("Renamed"), 99);
    form.ftpPort = 2021;
    form.passive = true;
    // Update replaces the row with the form but keeps that row's colour, 1 here, instead of the
    // form's 99.
    auto edit = updateProfile(manyProfiles(3), 1, form);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->selected, 1);
    Profile expected = form;
    expected.color = 1; // the colour profile 1 had
    EXPECT_EQ(edit->profiles[1], expected);
    EXPECT_EQ(edit->profiles[0], manyProfiles(3)[0]);
    EXPECT_EQ(edit->profiles[2], manyProfiles(3)[2]);

    // Rows out of range give no edit.
    EXPECT_FALSE(updateProfile(manyProfiles(3), -1, form));
    EXPECT_FALSE(updateProfile(manyProfiles(3), 3, form));
}

TEST(ProfileEdits, RemoveMovesTheRestUpAndKeepsOne)
{
    const auto four = manyProfiles(4);
    // Removing row 1 moves the later rows up and keeps the selection at row 1.
    auto second = removeProfile(four, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->profiles, (std::vector<Profile>{four[0], four[2], four[3]}));
    EXPECT_EQ(second->selected, 1);

    // Removing the last row selects the new last one, row 2.
    auto last = removeProfile(four, 3);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->profiles, (std::vector<Profile>{four[0], four[1], four[2]}));
    EXPECT_EQ(last->selected, 2);

    // A list of one gives no edit, and neither do rows out of range.
    EXPECT_FALSE(removeProfile(manyProfiles(1), 0));
    EXPECT_FALSE(removeProfile(four, -1));
    EXPECT_FALSE(removeProfile(four, 4));
}

TEST(ProfileColors, StoredValuesAndColours)
{
    // Stored colours are 0x00BBGGRR, so 0x123456 is red 0x56, green 0x34, blue 0x12. Values with
    // the high bit set are looked up as system colours, and one with no match gives black.
    const struct {
        std::optional<std::int32_t> stored;
        QColor color;
    } cases[] = {
        {std::nullopt, QColor(0, 0, 0)},
        {0, QColor(0, 0, 0)},
        {0x0000FF, QColor(255, 0, 0)},
        {0x00FF00, QColor(0, 255, 0)},
        {0xFF0000, QColor(0, 0, 255)},
        {0x123456, QColor(0x56, 0x34, 0x12)},
        {kActiveTitleBarColor, QColor(0, 84, 227)},
        {static_cast<std::int32_t>(0x80000008u), QColor(0, 0, 0)}, // window text
        {static_cast<std::int32_t>(0x8000000Du), QColor(0, 120, 215)}, // highlight
        {static_cast<std::int32_t>(0x800000FFu), QColor(0, 0, 0)}, // no such system colour
    };
    for (const auto &c : cases)
        EXPECT_EQ(colorFromStored(c.stored), c.color) << (c.stored ? *c.stored : -1);

    // storedColor puts blue in the high byte: 30 << 16 | 20 << 8 | 10 = 1971210.
    EXPECT_EQ(storedColor(QColor(10, 20, 30)), 30 << 16 | 20 << 8 | 10);
    EXPECT_EQ(storedColor(QColor(255, 255, 255)), 0xFFFFFF);
    EXPECT_EQ(colorFromStored(storedColor(QColor(1, 2, 3))), QColor(1, 2, 3));
}

TEST(ProfileNumbers, LeadingNumber)
{
    // leadingNumber skips leading blanks, takes an optional sign and then digits, and stops at the
    // first other character. It gives 0 when there are no digits or when the value leaves the
    // 32-bit range.
    const struct {
        const char *text;
        int value;
    } cases[] = {
        {"21", 21}, {"  21  ", 21}, {"\t23x", 23}, {"+8", 8}, {"-5", -5}, {"", 0}, {"abc", 0},
        {"2 1", 2}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"2147483648", 0},
        {"99999999999999999999", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}
