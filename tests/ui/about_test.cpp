// The about box: the credits mark-up, the scroller's steps, and the box
// itself opened from the menu.
#include "fake_prompter.h"
#include "ui/controls/about_credits.h"
#include "ui/controls/about_dialog.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kestrovan;
using Align = CreditLine::Align;

namespace {

// The defaults are what parseCredits gives a line without tags: size 12, centred, bold, italic,
// neither held nor sharing a row; fields go into CreditLine in its own order.
CreditLine line(const QString &text, int size = 12, Align align = Align::Centre, bool bold = true, bool italic = true,
                bool hold = false, bool sameRow = false)
{
    return CreditLine{text, bold, italic, size, align, hold, sameRow};
}

} // namespace

TEST(Credits, TheBuiltInTextGivesTwentyLines)
{
    // The built-in text is five tagged lines, each followed by three empty ones.
    const auto lines = parseCredits(builtInCredits());
    ASSERT_EQ(lines.size(), 20u);
    const struct {
        const char *text;
        int size;
    } marked[] = {{"Kestrovan", 24}, {"Made by : ", 16}, {"Velmora\u00AE", 16}, {"special edition for :", 16},
                  {"Brenlow", 24}};
    for (std::size_t m = 0; m < 5; ++m) {
        EXPECT_EQ(lines[m * 4], line(QString::fromUtf8(marked[m].text), marked[m].size, Align::Centre, true, true, true))
            << m;
        for (std::size_t e = 1; e < 4; ++e)
            EXPECT_EQ(lines[m * 4 + e], line(QStringLiteral(""), marked[m].size)) << m * 4 + e;
    }
}

TEST(Credits, TagsSetTheLookOfTheirLineAndTheNextOnes)
{
    const struct {
        const char *what;
        QString text;
        std::vector<CreditLine> lines;
    } cases[] = {
        {"no line break: no lines", QStringLiteral("<B>Kestrovan"), {}},
        {"text after the last line break is a line",
         QStringLiteral("a\r\nb"),
         {line(QStringLiteral("a")), line(QStringLiteral("b"))}},
        {"empty lines count", QStringLiteral("a\r\n\r\n"), {line(QStringLiteral("a")), line(QStringLiteral(""))}},
        {"only a line break", QStringLiteral("\r\n"), {line(QStringLiteral(""))}},
        {"a lone LF is no line break", QStringLiteral("a\nb\r\n"), {line(QStringLiteral("a\nb"))}},
        {"<AL> decides before <AR>, which stays",
         QStringLiteral("<AR><AL>Word\r\n"),
         {line(QStringLiteral("<AR>Word"), 12, Align::Left)}},
        {"alignment carries on",
         QStringLiteral("<AR>r\r\nnext\r\n<AC>c\r\n"),
         {line(QStringLiteral("r"), 12, Align::Right), line(QStringLiteral("next"), 12, Align::Right),
          line(QStringLiteral("c"))}},
        {"<B> with </B> is bold", QStringLiteral("<B>x</B>\r\n"), {line(QStringLiteral("x"))}},
        {"every <B> goes", QStringLiteral("<B>a<B>b\r\n"), {line(QStringLiteral("ab"))}},
        {"</B> carries on",
         QStringLiteral("</B>plain\r\nnext\r\n<B>bold\r\n"),
         {line(QStringLiteral("plain"), 12, Align::Centre, false),
          line(QStringLiteral("next"), 12, Align::Centre, false), line(QStringLiteral("bold"))}},
        {"italic alike",
         QStringLiteral("</I>up\r\nstill\r\n<I></I>x\r\n"),
         {line(QStringLiteral("up"), 12, Align::Centre, true, false),
          line(QStringLiteral("still"), 12, Align::Centre, true, false), line(QStringLiteral("x"))}},
        {"<P> holds, <PL> shares the row; neither carries on",
         QStringLiteral("<P>a\r\n<PL>b\r\nc\r\n"),
         {line(QStringLiteral("a"), 12, Align::Centre, true, true, true),
          line(QStringLiteral("b"), 12, Align::Centre, true, true, false, true), line(QStringLiteral("c"))}},
        {"size from two digits; only the first tag",
         QStringLiteral("<F24><F16>x\r\ny\r\n<F08>z\r\n"),
         {line(QStringLiteral("<F16>x"), 24), line(QStringLiteral("y"), 24), line(QStringLiteral("z"), 8)}},
        {"a size tag needs two digits and >",
         QStringLiteral("<F1>x\r\n<F123>y\r\n"),
         {line(QStringLiteral("<F1>x")), line(QStringLiteral("<F123>y"))}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseCredits(c.text), c.lines) << c.what;
}

namespace {

// Texts ten pixels a character wide and their size plus two high.
CreditsScroller scroller(std::vector<CreditLine> lines, QSize area = {200, 100})
{
    return CreditsScroller(std::move(lines), area, [](const CreditLine &l) {
        return CreditsScroller::TextSize{static_cast<int>(l.text.size()) * 10, l.fontSize + 2};
    });
}

} // namespace

TEST(CreditsScroller, PlacesEachLineOnItsRowAndMovesUpOnePixelATick)
{
    auto s = scroller({line(QStringLiteral("left"), 10, Align::Left), line(QStringLiteral("right"), 14, Align::Right),
                       line(QStringLiteral("same"), 8, Align::Centre, true, true, false, true),
                       line(QStringLiteral("centre"), 20)});
    EXPECT_EQ(s.offset(), 100); // just below the area
    // The frame is laid out at the offset before the tick, which then lowers the offset by one.
    auto frame = s.tick();
    ASSERT_EQ(frame.lines.size(), 4u);
    EXPECT_EQ(frame.nextIntervalMs, 30);
    const struct {
        double x;
        int y;
    } expected[] = {{5, 116}, {200 - 50 - 5, 136}, {100 - 20, 136}, {100 - 30, 162}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(frame.lines[i].x, expected[i].x) << i;
        EXPECT_EQ(frame.lines[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(s.offset(), 99);
    frame = s.tick();
    EXPECT_EQ(frame.lines[0].y, 115);
    EXPECT_EQ(s.offset(), 98);
}

TEST(CreditsScroller, AHeldLineStopsASecondAtTheMiddle)
{
    // Row 18; text 14 high; the middle of 100 is 50 - 7 = 43.
    auto s
        = scroller({line(QStringLiteral("hold"), 12, Align::Centre, true, true, true), line(QStringLiteral("no"), 12)});
    // 200 ticks are enough for the held line, at row 18, to pass the middle of the 100-high area.
    std::vector<int> intervals;
    int heldAt = 0;
    for (int t = 0; t < 200; ++t) {
        const auto frame = s.tick();
        intervals.push_back(frame.nextIntervalMs);
        if (frame.nextIntervalMs == 1000)
            heldAt = frame.lines[0].y;
    }
    // Exactly one hold in the whole run, so the line does not stop again once it is past the
    // middle.
    EXPECT_EQ(std::count(intervals.begin(), intervals.end(), 1000), 1);
    EXPECT_EQ(heldAt, 43);
    // The tick after the held one moves on at 30 ms.
    const auto held = std::find(intervals.begin(), intervals.end(), 1000);
    ASSERT_NE(held + 1, intervals.end());
    EXPECT_EQ(*(held + 1), 30);

    // A line without <P> never holds.
    auto free = scroller({line(QStringLiteral("no"), 12)});
    for (int t = 0; t < 200; ++t)
        EXPECT_EQ(free.tick().nextIntervalMs, 30);
}

TEST(CreditsScroller, FadesFromLightBlueAtTheMiddleToBlackAtTheEdges)
{
    const struct {
        int y;
        int height;
        QColor colour;
    } cases[] = {
        {60, 120, QColor(155, 200, 255)}, {0, 120, QColor(0, 0, 0)},     {120, 120, QColor(0, 0, 0)},
        {-40, 120, QColor(0, 0, 0)},      {30, 120, QColor(28, 72, 128)}, {90, 120, QColor(28, 72, 128)},
        {58, 117, QColor(153, 198, 253)}, {59, 117, QColor(153, 198, 253)}, {50, 120, QColor(112, 158, 212)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CreditsScroller::fadeColour(c.y, c.height), c.colour) << c.y << " of " << c.height;
}

TEST(CreditsScroller, ComesInAgainFromBelowOnceTheLastLineHasLeftTheTop)
{
    auto s = scroller({line(QStringLiteral("a"), 12), line(QStringLiteral("b"), 12)});
    // The last line is at offset + 36; it has left by more than 10 pixels
    // (its text is 14 high) once it is above -24, at offset -61.
    int ticks = 0;
    // Stops at the tick that brings the offset to -61; the cap of 1000 ends the loop should it
    // never get there.
    while (s.offset() > -61 && ticks < 1000) {
        s.tick();
        ++ticks;
    }
    // From 100 down to -61 is 161 one-pixel ticks.
    EXPECT_EQ(ticks, 161);
    EXPECT_EQ(s.offset(), -61);
    // This tick still draws at -61 (line b at -61 + 36 = -25), then restarts the offset at the
    // area height plus 10, less this tick's own pixel.
    const auto frame = s.tick();
    EXPECT_EQ(frame.lines[1].y, -25);
    EXPECT_EQ(s.offset(), 100 + 10 - 1);
    // From 109 the first row is again 18 lower, as at the start.
    EXPECT_EQ(s.tick().lines[0].y, 109 + 18);
}

namespace {

// Opens the box from the menu and closes it with `close` once it shows.
QString openAndClose(MainWindow &window, const std::function<void(AboutDialog *)> &close)
{
    QString seen;
    // Queued before the menu action fires; it runs once the event loop turns, and with the box
    // open, activeModalWidget is expected to be the box.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<AboutDialog *>(QApplication::activeModalWidget());
        // Without a box the returned text is not the title, so the caller's comparison fails
        // instead of a null dereference.
        if (!box) {
            seen = QStringLiteral("no modal box");
            return;
        }
        seen = box->windowTitle();
        EXPECT_TRUE(box->isModal());
        EXPECT_EQ(box->objectName(), ids::aboutDialog);
        EXPECT_TRUE(box->redrawTimer()->isActive());
        EXPECT_EQ(box->redrawTimer()->interval(), 30);
        // The box is closed from inside the timer; the caller then expects no modal widget to
        // remain.
        close(box);
    });
    // Looked up by object name among the menu bar's children; when missing, the test fails and
    // nothing is triggered.
    auto *about = window.menuBar()->findChild<QAction *>(ids::aboutAction);
    EXPECT_NE(about, nullptr);
    if (about)
        about->trigger();
    // seen holds a value only if the timer ran before this point.
    return seen;
}

} // namespace

TEST(AboutBox, OpensModallyFromTheMenuAndClosesOnAClickEnterOrSpace)
{
    // One window serves all three ways, so each way also shows that the box opens again after the
    // previous one closed.
    MainWindow window(std::make_unique<test::FakePrompter>());
    window.show();
    const struct {
        const char *how;
        std::function<void(AboutDialog *)> close;
    } ways[] = {
        {"click", [](AboutDialog *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(20, 20)); }},
        {"Enter", [](AboutDialog *b) { QTest::keyClick(b->focusWidget() ? b->focusWidget() : b, Qt::Key_Return); }},
        {"Space", [](AboutDialog *b) { QTest::keyClick(b->focusWidget() ? b->focusWidget() : b, Qt::Key_Space); }},
    };
    for (const auto &way : ways) {
        EXPECT_EQ(openAndClose(window, way.close), QStringLiteral("About Kestrovan")) << way.how;
        // No modal widget may remain after a way, or the next way would find the old box.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << way.how;
    }
}

TEST(AboutBox, ScrollsTheCreditsUpwardsAndStartsAfreshEachTime)
{
    QWidget owner;
    owner.setGeometry(100, 80, 873, 600);
    owner.show();
    AboutDialog box(&owner);
    box.show();
    EXPECT_EQ(box.size(), AboutDialog::kClientSize);
    EXPECT_EQ(box.focusWidget(), box.findChild<QPushButton *>(ids::about::ok));
    const QRect o = owner.frameGeometry();
    // Centred on the owner's frame: left is the owner's left plus half its width minus half the
    // box's, with integer halves, and top likewise.
    EXPECT_EQ(box.frameGeometry().topLeft(), QPoint(o.left() + o.width() / 2 - box.frameGeometry().width() / 2,
                                                    o.top() + o.height() / 2 - box.frameGeometry().height() / 2));
    // A new box starts just below its area, at an offset equal to its client height.
    EXPECT_EQ(box.scroller().offset(), AboutDialog::kClientSize.height());
    // Two pictures 33 ticks (about a second) apart, once the first line is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.scroller().offset() <= 60; }, 10000));
    const QImage first = box.grab().toImage();
    const int firstY = box.frame().lines.at(0).y;
    // 33 more pixels at 30 ms a tick is about a second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.scroller().offset() <= 60 - 33; }, 10000));
    const QImage later = box.grab().toImage();
    // Both pictures are kept in the build folder for checking by eye.
    first.save(QStringLiteral(KESTROVAN_BUILD_DIR "/about_0.png"));
    later.save(QStringLiteral(KESTROVAN_BUILD_DIR "/about_1.png"));
    EXPECT_NE(first, later);
    // At least 33 higher, since the timer may have ticked again between the wait and the read.
    EXPECT_LE(box.frame().lines.at(0).y, firstY - 33);
    // Something light blue shows: the text, brighter towards the middle.
    bool blue = false;
    // Stops at the first pixel whose blue is above 150 and above its red.
    for (int y = 0; y < later.height() && !blue; ++y)
        for (int x = 0; x < later.width() && !blue; ++x) {
            const QColor c = later.pixelColor(x, y);
            blue = c.blue() > 150 && c.blue() > c.red();
        }
    EXPECT_TRUE(blue);
    box.accept();
    // Accepting the box stops its redraw timer.
    EXPECT_FALSE(box.redrawTimer()->isActive());

    AboutDialog again(&owner);
    // A second box over the same owner starts again at 117, its client height, not where the first
    // box stopped.
    EXPECT_EQ(again.scroller().offset(), 117);
}
