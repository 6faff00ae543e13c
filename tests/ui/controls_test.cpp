/*
 * Tests for the small shared widgets, each checked on its own: where the status window appears and
 * how it blinks, how the busy bar moves and rests, how the balloon tip attaches to one widget and
 * is cut to its outline, and how the console view batches text and caps its length. Timed
 * behaviour is checked with short waits and `qWaitFor` polls, so the assertions depend on the
 * widgets' own timers firing within those limits.
 */
#include "ui/controls/balloon_tip.h"
#include "ui/controls/busy_bar.h"
#include "ui/options/console_view.h"
#include "ui/control_ids.h"
#include "ui/controls/status_window.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrovan;

TEST(StatusWindow, CentresOverItsOwnerAndBlinks)
{
    QWidget owner;
    owner.setGeometry(100, 80, 873, 600);
    owner.show();
    StatusWindow status(&owner);
    status.setStatus(QStringLiteral("Conecting..."));
    status.popUp();
    const QRect o = owner.frameGeometry();
    // The window is placed by the owner's frame, not its client area: the frame's centre less 156
    // across and 21 down.
    EXPECT_EQ(status.pos(), QPoint(o.left() + o.width() / 2 - 156, o.top() + o.height() / 2 - 21));
    EXPECT_EQ(status.findChild<QLabel *>(ids::status::text)->text(), QStringLiteral("Conecting..."));
    EXPECT_TRUE(status.bright());
    // The text keeps blinking whatever is written into it meanwhile.
    int changes = 0;
    bool last = status.bright();
    // Waits at most 30 × 20 ms = 600 ms for two flips of the look. Each flip writes new text,
    // which must not stop the blinking.
    for (int i = 0; i < 30 && changes < 2; ++i) {
        QTest::qWait(20);
        if (status.bright() != last) {
            ++changes;
            last = status.bright();
            status.setStatus(QStringLiteral("Login..."));
        }
    }
    EXPECT_GE(changes, 2);
    EXPECT_EQ(status.status(), QStringLiteral("Login..."));
}

TEST(StatusWindow, BlinksOnlyWhileItShows)
{
    QWidget owner;
    owner.show();
    StatusWindow status(&owner);
    EXPECT_FALSE(status.blinking());
    status.popUp();
    EXPECT_TRUE(status.blinking());
    // Hidden when the transfer ends.
    status.hide();
    EXPECT_FALSE(status.blinking());
    // Once hidden, the look must not change over 150 ms, which shows the timer has stopped and not
    // just slowed.
    const bool look = status.bright();
    QTest::qWait(150);
    EXPECT_EQ(status.bright(), look);
    status.popUp();
    EXPECT_TRUE(status.blinking());
}

TEST(BusyBar, StartsSlowAndRestsOnceAfterEachPass)
{
    BusyBar bar;
    bar.resize(40, 17);
    // The fast step is set before starting because `setRunning(true)` must put it back to slow.
    bar.setStep(BusyBar::kFast); // before starting: the start puts it back
    bar.setRunning(true);
    EXPECT_DOUBLE_EQ(bar.step(), BusyBar::kSlow);
    bar.setStep(BusyBar::kFast);
    const double start = bar.glintLeft();
    // The glint's left edge must move right within a second once the bar runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.glintLeft() > start; }, 1000));
    // A narrow bar is crossed quickly: the rest follows the pass.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.resting(); }, 2000));
    // On a 40-pixel bar a pass ends quickly. The bar must enter its rest and then leave it, so
    // resting happens once per pass and does not last.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.resting(); }, 2000));
    bar.setRunning(false);
    EXPECT_FALSE(bar.running());
    // When stopped, the glint keeps its place.
    const double stopped = bar.glintLeft();
    QTest::qWait(50);
    EXPECT_EQ(bar.glintLeft(), stopped);
}

TEST(BalloonTip, AttachesToOneWidgetAtATime)
{
    QWidget a, b;
    a.show();
    b.show();
    BalloonTip tip;
    tip.setTitle(QStringLiteral("Channel Info"));
    tip.setTipText(QStringLiteral("Das Erste\r\n------------------"));
    // A 1 ms delay lets the tip show almost at once. The second `attach` replaces the first target
    // instead of adding to it.
    tip.setDelayTime(1);
    tip.attach(&a);
    tip.attach(&b);
    EXPECT_EQ(tip.target(), &b);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip.isVisible(); }, 1000));
    tip.detach();
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(tip.target(), nullptr);
    EXPECT_EQ(tip.title(), QStringLiteral("Channel Info"));
}

TEST(BalloonTip, IsCutToItsOutlineWhereSeeThroughPixelsShowBlack)
{
    for (const bool seeThrough : {false, true}) {
        SCOPED_TRACE(seeThrough ? "see-through shows" : "see-through shows black");
        QWidget target;
        target.show();
        BalloonTip tip;
        tip.setTitle(QStringLiteral("Channel Info"));
        tip.setIcon(BalloonTip::Icon::Information);
        tip.setTipText(QStringLiteral("Das Erste HD\r\n------------------"));
        tip.setDelayTime(1);
        tip.setSeeThrough(seeThrough);
        tip.attach(&target);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tip.isVisible(); }, 1000));
        EXPECT_EQ(tip.masked(), !seeThrough);
        const QImage look = tip.grab().toImage();
        // The bottom-left corner lies outside the rounded outline. The arrow tip near the top-left
        // and the centre lie inside it.
        const QPoint corner(0, tip.height() - 1), arrowTip(20, 2), inside(tip.width() / 2, tip.height() / 2);
        EXPECT_EQ(qAlpha(look.pixel(inside)), 255);
        if (seeThrough) {
            EXPECT_TRUE(tip.mask().isEmpty());
            // Without a mask the corner is drawn fully transparent and is left to the window
            // system to show through.
            EXPECT_EQ(qAlpha(look.pixel(corner)), 0);
            continue;
        }
        // Only the outline shows, and nothing in it is see-through.
        const QRegion shown = tip.mask();
        EXPECT_FALSE(shown.contains(corner));
        EXPECT_FALSE(shown.contains(QPoint(tip.width() - 1, 0)));
        EXPECT_TRUE(shown.contains(arrowTip));
        EXPECT_TRUE(shown.contains(inside));
        int seeThroughPixels = 0;
        // Walks every pixel in the mask's rectangles. Any pixel there with alpha below 255 would
        // show black where transparency is not composited.
        for (const QRect &r : shown)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    seeThroughPixels += qAlpha(look.pixel(x, y)) != 255;
        EXPECT_EQ(seeThroughPixels, 0);
    }
}

// The console takes text in batches and shows it a few times a second: never
// more than the session's console holds, and a clear drops what waits.
TEST(ConsoleView, ShowsBatchesLaterAndNeverMoreThanTheConsoleHolds)
{
    kestrovan::ConsoleView view;
    view.appendText(QStringLiteral("login: \r\n"));
    view.appendText(QStringLiteral("Password: \r\n"));
    // `appendText` only queues the text; a timer shows it later.
    EXPECT_EQ(view.toPlainText(), QStringLiteral("")) << "not at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.pendingChars() == 0; }, 1000));
    // Each "\r\n" becomes a line break, and the trailing break is not shown.
    EXPECT_EQ(view.toPlainText(), QStringLiteral("login: \nPassword: "));

    view.clearText();
    view.appendText(QStringLiteral("[~]$ \r\n"));
    // `flush` shows the waiting text at once, without the timer.
    view.flush();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("[~]$ "));

    // 100 lines of 1001 characters make 100,100 characters, far over 20,000. The oldest text,
    // including the prompt, must be dropped before it is shown.
    for (int i = 0; i < 100; ++i)
        view.appendText(QString(999, QLatin1Char('x')) + QStringLiteral("\r\n"));
    EXPECT_LE(view.pendingChars(), 20000);
    view.flush();
    EXPECT_LE(view.toPlainText().size(), 20000);
    EXPECT_TRUE(view.toPlainText().endsWith(QString(999, QLatin1Char('x'))));
    EXPECT_FALSE(view.toPlainText().contains(QStringLiteral("[~]$"))) << "what came before is gone with the overflow";
}
