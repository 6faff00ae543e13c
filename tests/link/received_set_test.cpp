// What a finished receive means for the loaded set, without a window: the
// set to load, or the message that says why the loaded one stays.
#include "link/receive_from_azbox.h"
#include "tests/fixtures/fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace kestrovan {
namespace {

namespace fx = fixture;

// One receive: the outcomes of all_channel.dat and antenna_list.dat, whether DVBS.dat's size was
// checked, an optional file cut on disk, and what must follow from them.
struct Case {
    const char *what;
    FtpOutcome allChannel;
    FtpOutcome antenna;
    bool dvbsSizeChecked;
    const char *cutFile; // a received file kept only up to `keep` bytes ("" for none)
    qint64 keep;
    bool loads;
    const char *title; // of the message when nothing loads ("" for none)
    const char *textHolds;
    const char *afterLoadHolds; // "" for nothing told after the load
};

// gtest finds this by name lookup and prints a failing case as its `what` rather than as raw
// struct bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

class ReceivedSetTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReceivedSetTest, LoadsOnlyAWholeSetAndSaysWhyNot)
{
    const Case &c = GetParam();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Each case starts from the small fixture's whole files in a fresh folder, so only cutFile
    // changes what is on disk.
    fx::writeFileSet(tmp.path().toStdString(), fx::small());
    const QString allChannel = QDir(tmp.path()).filePath(QStringLiteral("all_channel.dat"));
    if (*c.cutFile) {
        QFile f(QDir(tmp.path()).filePath(QString::fromLatin1(c.cutFile)));
        // resize sets the file's length to keep bytes, e.g. 128 + 124 + 50 = 302 for the DVBS.dat
        // case.
        ASSERT_TRUE(f.resize(c.keep));
    }

    ReceiveResult result;
    // DVBS.dat always arrives Done; only whether its size was checked varies from case to case.
    result.files = {{QStringLiteral("all_channel.dat"), allChannel, c.allChannel, true},
                    {QStringLiteral("antenna_list.dat"), QDir(tmp.path()).filePath(QStringLiteral("antenna_list.dat")),
                     c.antenna, true},
                    {QStringLiteral("DVBS.dat"), QDir(tmp.path()).filePath(QStringLiteral("DVBS.dat")),
                     FtpOutcome::Done, c.dvbsSizeChecked}};
    // receivedSet judges both the listed outcomes and the files now in tmp, so a cut file can
    // refuse a load even when every transfer is Done.
    const ReceivedSet outcome = receivedSet(result, tmp.path());

    EXPECT_EQ(outcome.opened.set.has_value(), c.loads);
    EXPECT_EQ(outcome.opened.message.title, QString::fromLatin1(c.title));
    // contains of an empty string holds for any text, so an empty textHolds checks nothing; the
    // text is printed on failure.
    EXPECT_TRUE(outcome.opened.message.text.contains(QString::fromLatin1(c.textHolds)))
        << outcome.opened.message.text.toStdString();
    if (*c.afterLoadHolds) {
        // Anything said after a load carries the application's title rather than Failure.
        EXPECT_EQ(outcome.afterLoad.title, QStringLiteral("Kestrovan"));
        EXPECT_TRUE(outcome.afterLoad.text.contains(QString::fromLatin1(c.afterLoadHolds)))
            << outcome.afterLoad.text.toStdString();
    } else {
        EXPECT_TRUE(outcome.afterLoad.isEmpty()) << outcome.afterLoad.text.toStdString();
    }
}

constexpr auto Done = FtpOutcome::Done;

// Tests are named by index, e.g. Receive/ReceivedSetTest.LoadsOnlyAWholeSetAndSaysWhyNot/6 for the
// DVBS.dat cut; the what strings reach output only through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Receive, ReceivedSetTest,
    ::testing::Values(
        Case{"whole", Done, Done, true, "", 0, true, "", "", ""},
        Case{"no all_channel.dat: the link has said why", FtpOutcome::FileMissing, Done, true, "", 0, false, "", "", ""},
        Case{"the receiver lacks antenna_list.dat", Done, FtpOutcome::FileMissing, true, "", 0, true, "", "", ""},
        Case{"a file failed on the way", Done, FtpOutcome::Failed, true, "", 0, false, "Failure",
             "Not every file arrived from the AZBox", ""},
        Case{"a server that stopped answering", Done, FtpOutcome::NoAnswer, true, "", 0, false, "Failure",
             "Not every file arrived from the AZBox", ""},
        Case{"a size nobody told", Done, Done, false, "", 0, true, "", "", "does not tell the size of DVBS.dat"},
        Case{"DVBS.dat cut inside a satellite's transponders", Done, Done, true, "DVBS.dat", 128 + 124 + 50, false,
             "Failure", "DVBS.dat did not arrive whole from the AZBox", ""},
        Case{"all_channel.dat cut below its fixed part, a size not told", Done, Done, false, "all_channel.dat",
             1'000'000, false, "Failure",
             "does not tell the size of DVBS.dat", ""}),
    [](const auto &info) { return std::to_string(info.index); });

} // namespace
} // namespace kestrovan
