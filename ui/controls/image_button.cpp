#include "ui/controls/image_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace kestrovan {

namespace {

constexpr int kCaptionHeight = 20;

struct FaceColours {
    QColor top, bottom, border;
};

FaceColours coloursOf(ImageButton::Face face)
{
    switch (face) {
    case ImageButton::Face::Over: return {QColor(232, 242, 252), QColor(190, 214, 240), QColor(60, 127, 177)};
    case ImageButton::Face::Down: return {QColor(196, 196, 196), QColor(168, 168, 168), QColor(90, 90, 90)};
    case ImageButton::Face::Up: break;
    }
    return {QColor(248, 248, 248), QColor(218, 218, 218), QColor(112, 112, 112)};
}

} // namespace

ImageButton::ImageButton(const QString &caption, QWidget *parent) : QAbstractButton(parent)
{
    setText(caption);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // The usual width when there is room, down to the caption's own width
    // when the window is at its smallest.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ImageButton::sizeHint() const
{
    const int w = fontMetrics().horizontalAdvance(text()) + 24;
    return {qMax(w, 129), 25};
}

QSize ImageButton::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 12, 22};
}

QRect ImageButton::captionBand() const
{
    return {0, (height() - kCaptionHeight) / 2 + 1, width(), kCaptionHeight};
}

bool ImageButton::hitButton(const QPoint &pos) const
{
    return captionBand().contains(pos);
}

void ImageButton::setFace(Face face)
{
    if (face_ == face)
        return;
    face_ = face;
    update();
}

void ImageButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    pointerOver_ = true;
    if (isEnabled() && face_ != Face::Down) {
        setFace(Face::Over);
        emit mouseOver();
    }
}

void ImageButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    pointerOver_ = false;
    if (isEnabled())
        setFace(Face::Up);
}

void ImageButton::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    pointerOver_ = true;
    if (isEnabled() && event->button() == Qt::LeftButton && hitButton(event->position().toPoint())) {
        setFace(Face::Down);
        pressedDown_ = true;
    }
}

void ImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The face turns up before the click is announced, whatever face a
    // drag off and back left; it shows "over" again only once the pointer
    // has left and come back.
    if (event->button() == Qt::LeftButton && std::exchange(pressedDown_, false) && isEnabled())
        setFace(Face::Up);
    QAbstractButton::mouseReleaseEvent(event);
}

void ImageButton::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    setCursor(captionBand().contains(pos) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // While a mouse button is held the button keeps the mouse and hears of
    // no leave or enter until the release: its moves tell when the pointer
    // leaves (the face shows "up") and comes back (it shows "over").
    if (!isEnabled() || event->buttons() == Qt::NoButton)
        return;
    const bool over = rect().contains(pos);
    if (over == pointerOver_)
        return;
    pointerOver_ = over;
    setFace(over ? Face::Over : Face::Up);
    if (over)
        emit mouseOver();
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto c = coloursOf(face_);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.top);
    g.setColorAt(1, c.bottom);
    const qreal radius = qMin<qreal>(r.height() / 2, 6);
    p.setPen(QPen(c.border, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    if (hasFocus()) {
        p.setPen(QPen(c.border, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
    }
    p.setPen(isEnabled() ? palette().color(QPalette::ButtonText)
                         : palette().color(QPalette::Disabled, QPalette::ButtonText));
    p.setFont(font());
    p.drawText(captionBand(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

} // namespace kestrovan
