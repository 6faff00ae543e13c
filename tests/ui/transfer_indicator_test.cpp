// The transfer indicator follows the FTP sessions of a receive: it runs
// while each session connects and logs in, stands still once it is in, and
// goes back to its place when the session closes.
#include "fake_prompter.h"
#include "link/receiver_link.h"
#include "tests/fixtures/fixture.h"
#include "tests/support/peers.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"
#include "ui/controls/transfer_indicator.h"

#include <QDir>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kestrovan;
namespace fx = kestrovan::fixture;
using Picture = TransferIndicator::Picture;

namespace {

struct Seen {
    FtpPhase phase;
    Picture picture;
    bool moving;
    int left;
};

class TransferIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(std::make_unique<test::FakePrompter>());
        window->receiverLink()->setLimits(test::testLimits());
        window->show();
        indicator = window->transferIndicator();
        ASSERT_NE(indicator, nullptr);
        // Connected after the window: each entry shows what the window made
        // of the phase.
        QObject::connect(window->receiverLink(), &ReceiverLink::transferPhaseChanged, indicator, [this](FtpPhase p) {
            seen.push_back({p, indicator->picture(), indicator->isMoving(), indicator->stripLeft()});
        });
    }
    bool waitIdle() { return test::waitUntil([this] { return !window->receiverLink()->isBusy(); }, 30000); }

    test::HomeFolder home;
    std::unique_ptr<MainWindow> window;
    TransferIndicator *indicator = nullptr;
    std::vector<Seen> seen;
};

} // namespace

TEST_F(TransferIndicatorTest, RunsWhileEachSessionLogsInAndRestsWhenItCloses)
{
    if (const QString why = test::ftpPeerMissing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir root;
    QDir(root.path()).mkdir(QStringLiteral("DISK2"));
    fx::writeFileSet(QDir(root.path()).filePath(QStringLiteral("DISK2")).toStdString(), fx::small());
    test::Peer ftp;
    ASSERT_TRUE(test::startFtpPeer(ftp, root.path()));

    EXPECT_EQ(indicator->picture(), Picture::None);
    EXPECT_FALSE(indicator->isMoving());
    ASSERT_TRUE(window->receiverLink()->receive(test::settingsFor(ftp.port())));
    ASSERT_TRUE(waitIdle());

    // Three files, one session each.
    ASSERT_EQ(seen.size(), 9u);
    const int hidden = -indicator->findChild<QLabel *>(ids::transferStrip)->width();
    for (std::size_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const auto &connecting = seen[s * 3];
        EXPECT_EQ(connecting.phase, FtpPhase::Connecting);
        EXPECT_EQ(connecting.picture, Picture::Connecting);
        EXPECT_TRUE(connecting.moving);
        EXPECT_EQ(connecting.left, hidden); // it comes in from the left
        const auto &in = seen[s * 3 + 1];
        EXPECT_EQ(in.phase, FtpPhase::LoggedIn);
        EXPECT_EQ(in.picture, Picture::LoggedIn);
        EXPECT_FALSE(in.moving);
        const auto &closed = seen[s * 3 + 2];
        EXPECT_EQ(closed.phase, FtpPhase::Idle);
        EXPECT_FALSE(closed.moving);
        EXPECT_EQ(closed.left, 0);
        EXPECT_EQ(closed.picture, Picture::LoggedIn);
    }
    EXPECT_EQ(window->fileSet()->services.rows().size(), 5u);
}

// A server that takes the connection and never answers keeps the session
// connecting: the strip moves meanwhile, the window goes on handling events,
// and when the time limit ends the session the strip is put back.
TEST_F(TransferIndicatorTest, MovesWithoutBlockingWhileAServerKeepsItWaiting)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (auto *s = silent.nextPendingConnection())
            held.push_back(s);
    });

    int ticksOfAnotherTimer = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticksOfAnotherTimer; });
    other.start(5);

    ASSERT_TRUE(window->receiverLink()->ftp().start(test::settingsFor(silent.serverPort()),
                                                    QStringLiteral("all_channel.dat"), FtpDirection::Download));
    ASSERT_TRUE(test::waitUntil([&] { return indicator->picture() == Picture::Connecting; }, 5000));
    const int start = indicator->stripLeft();
    std::vector<int> lefts;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            if (lefts.empty() || lefts.back() != indicator->stripLeft())
                lefts.push_back(indicator->stripLeft());
            return lefts.size() >= 6;
        },
        3000));
    EXPECT_TRUE(indicator->isMoving());
    for (std::size_t i = 1; i < lefts.size(); ++i) {
        const int step = lefts[i] - lefts[i - 1];
        // Ten pixels a tick, coming in again from the left past the edge.
        EXPECT_TRUE(step % TransferIndicator::kStep == 0 || lefts[i] == start) << lefts[i - 1] << " -> " << lefts[i];
    }
    EXPECT_GT(ticksOfAnotherTimer, 5);
    EXPECT_EQ(held.size(), 1u);

    ASSERT_TRUE(test::waitUntil([&] { return !window->receiverLink()->ftp().isBusy(); }, 15000));
    EXPECT_FALSE(indicator->isMoving());
    EXPECT_EQ(indicator->stripLeft(), 0);
    EXPECT_EQ(indicator->picture(), Picture::Connecting);
}

TEST(TransferIndicator, ComesInAgainFromTheLeftOncePastTheRightEdge)
{
    TransferIndicator indicator;
    indicator.show();
    indicator.setPhase(FtpPhase::Connecting);
    const int width = indicator.findChild<QLabel *>(ids::transferStrip)->width();
    EXPECT_EQ(indicator.stripLeft(), -width);
    int maxLeft = -width;
    bool wrapped = false;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const int left = indicator.stripLeft();
            wrapped = wrapped || left < maxLeft;
            maxLeft = std::max(maxLeft, left);
            return wrapped;
        },
        5000));
    EXPECT_LT(maxLeft, indicator.width());
    EXPECT_GE(maxLeft, indicator.width() - TransferIndicator::kStep);
    indicator.setPhase(FtpPhase::Idle);
    EXPECT_EQ(indicator.stripLeft(), 0);
    EXPECT_FALSE(indicator.isMoving());
}
