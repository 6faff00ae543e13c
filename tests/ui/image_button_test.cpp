#include "ui/controls/image_button.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace kestrovan;

TEST(ImageButton, LeftClickRaisesDownUpThenClick)
{
    ImageButton b(QStringLiteral("Open Files"));
    b.resize(130, 25);
    b.show();
    QStringList order;
    QObject::connect(&b, &QAbstractButton::pressed, [&] { order << QStringLiteral("down"); });
    QObject::connect(&b, &QAbstractButton::released, [&] { order << QStringLiteral("up"); });
    QObject::connect(&b, &QAbstractButton::clicked, [&] { order << QStringLiteral("click"); });
    QTest::mouseClick(&b, Qt::LeftButton, {}, b.rect().center());
    EXPECT_EQ(order, QStringList({QStringLiteral("down"), QStringLiteral("up"), QStringLiteral("click")}));
    EXPECT_EQ(b.face(), ImageButton::Face::Up);

    order.clear();
    QTest::mouseClick(&b, Qt::RightButton, {}, b.rect().center());
    QTest::mouseClick(&b, Qt::MiddleButton, {}, b.rect().center());
    EXPECT_TRUE(order.isEmpty());
}

TEST(ImageButton, DisabledButtonKeepsItsFaceAndTakesNoClick)
{
    ImageButton b(QStringLiteral("Send to AZBox"));
    b.resize(130, 25);
    b.show();
    QSignalSpy clicks(&b, &QAbstractButton::clicked);
    b.setEnabled(false);
    QTest::mousePress(&b, Qt::LeftButton, {}, b.rect().center());
    EXPECT_EQ(b.face(), ImageButton::Face::Up);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, b.rect().center());
    EXPECT_EQ(clicks.count(), 0);
}

TEST(ImageButton, OnlyTheCaptionBandTakesTheMouse)
{
    ImageButton b(QStringLiteral("Tall"));
    b.resize(133, 27); // 2000 x 400 twips
    b.show();
    QSignalSpy clicks(&b, &QAbstractButton::clicked);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(60, 1)); // above the band
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(60, 14));
    EXPECT_EQ(clicks.count(), 1);
}

namespace {

// A button in a window of its own, driven through the window as the
// window system drives it: a press keeps the mouse on the button until the
// release, whatever the pointer passes over meanwhile.
struct ButtonInWindow {
    ButtonInWindow()
    {
        window.resize(300, 120);
        button->setGeometry(80, 40, 130, 25);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWindow *handle() { return window.windowHandle(); }
    QPoint onCaption() const { return button->geometry().center(); }
    QPoint offButton() const { return button->geometry().center() + QPoint(0, 40); }
    QImage shown() { return button->grab().toImage(); }

    QWidget window;
    ImageButton *button = new ImageButton(QStringLiteral("Open Files"), &window);
};

} // namespace

TEST(ImageButton, DraggedOffWhilePressedItShowsUpAndComingBackItShowsOver)
{
    ButtonInWindow w;
    auto *b = w.button;
    QStringList events;
    QObject::connect(b, &ImageButton::mouseOver, [&] { events << QStringLiteral("over"); });
    QObject::connect(b, &QAbstractButton::clicked, [&] { events << QStringLiteral("click"); });
    const QImage up = w.shown();

    QTest::mouseMove(w.handle(), w.offButton());
    QTest::mouseMove(w.handle(), w.onCaption());
    ASSERT_EQ(b->face(), ImageButton::Face::Over);
    events.clear();
    QTest::mousePress(w.handle(), Qt::LeftButton, {}, w.onCaption());
    ASSERT_EQ(b->face(), ImageButton::Face::Down);
    const QImage down = w.shown();
    EXPECT_NE(down, up);
    // Moving on the button keeps it down.
    QTest::mouseMove(w.handle(), w.onCaption() + QPoint(40, 0));
    EXPECT_EQ(b->face(), ImageButton::Face::Down);

    QTest::mouseMove(w.handle(), w.offButton());
    EXPECT_EQ(b->face(), ImageButton::Face::Up);
    EXPECT_EQ(w.shown(), up);
    QTest::mouseMove(w.handle(), w.offButton() + QPoint(30, 10)); // still off: nothing new
    EXPECT_EQ(b->face(), ImageButton::Face::Up);
    EXPECT_TRUE(events.isEmpty());

    // Back on it, still pressed: "over", not "down".
    QTest::mouseMove(w.handle(), w.onCaption());
    EXPECT_EQ(b->face(), ImageButton::Face::Over);
    const QImage over = w.shown();
    EXPECT_NE(over, up);
    EXPECT_NE(over, down);
    EXPECT_EQ(events, QStringList({QStringLiteral("over")}));

    // The release on the caption turns it up and clicks, as any click does.
    QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, w.onCaption());
    EXPECT_EQ(b->face(), ImageButton::Face::Up);
    EXPECT_EQ(events, QStringList({QStringLiteral("over"), QStringLiteral("click")}));

    // Dragged off and let go there: up, and no click.
    events.clear();
    QTest::mousePress(w.handle(), Qt::LeftButton, {}, w.onCaption());
    QTest::mouseMove(w.handle(), w.offButton());
    QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, w.offButton());
    EXPECT_EQ(b->face(), ImageButton::Face::Up);
    EXPECT_TRUE(events.isEmpty());
    // Coming back without a button held shows "over" as ever.
    QTest::mouseMove(w.handle(), w.onCaption());
    EXPECT_EQ(b->face(), ImageButton::Face::Over);
    EXPECT_EQ(events, QStringList({QStringLiteral("over")}));
}
