#include "ui/controls/image_button.h"

#include <QSignalSpy>
#include <QTest>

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
