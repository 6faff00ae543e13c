/*
 * Animates a small strip inside a fixed 120 by 14 frame to follow an FTP session's phase. setPhase
 * picks the picture and drives the timer. Connecting puts the strip just off the left edge and
 * steps it 10 pixels every 10 ms, logged in stops it where it stands, and idle stops it and
 * returns it to the left edge. Both pictures are painted once, in the constructor, and kept as
 * pixmaps.
 */
#include "ui/controls/transfer_indicator.h"

#include "ui/control_ids.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace kestrovan {

namespace {

constexpr QSize kStripSize{48, 10};
constexpr QSize kFrameSize{120, 14};

// A run of chevrons fading in from the left.
QPixmap connectingPicture()
{
    QPixmap pixmap(kStripSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = kStripSize.height();
    // Four chevrons 11 pixels apart start at x 4, with alpha 70, 130, 190 and 250, so the
    // rightmost is nearly opaque.
    for (int i = 0; i < 4; ++i) {
        const int x = 4 + i * 11;
        QColor c(40, 110, 220);
        c.setAlpha(70 + i * 60);
        p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Each chevron runs from 1.5 pixels below the top to the middle 5 pixels to the right,
        // then back down to 1.5 pixels above the bottom.
        p.drawPolyline(QPolygonF({QPointF(x, 1.5), QPointF(x + 5, h / 2.0), QPointF(x, h - 1.5)}));
    }
    return pixmap;
}

// A green bar with a light top edge.
QPixmap loggedInPicture()
{
    QPixmap pixmap(kStripSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, kStripSize.height());
    g.setColorAt(0, QColor(150, 230, 150));
    g.setColorAt(1, QColor(30, 150, 50));
    p.setBrush(g);
    p.setPen(QColor(20, 110, 35));
    // The half-pixel offset and one-pixel trim keep the antialiased outline inside the 48 by 10
    // pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, kStripSize.width() - 1, kStripSize.height() - 1), 3, 3);
    return pixmap;
}

} // namespace

TransferIndicator::TransferIndicator(QWidget *parent)
    : QWidget(parent), connecting_(connectingPicture()), loggedIn_(loggedInPicture())
{
    setObjectName("transferIndicator");
    setFixedSize(kFrameSize);
    strip_ = new QLabel(this);
    strip_->setObjectName(ids::transferStrip);
    strip_->setFixedSize(kStripSize);
    // The strip is centred vertically: (14 - 10) / 2 puts its top at 2.
    strip_->move(0, (kFrameSize.height() - kStripSize.height()) / 2);
    timer_ = new QTimer(this);
    timer_->setObjectName(ids::transferTimer);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &TransferIndicator::step);
}

QSize TransferIndicator::sizeHint() const
{
    return kFrameSize;
}

int TransferIndicator::stripLeft() const
{
    return strip_->x();
}

bool TransferIndicator::isMoving() const
{
    return timer_->isActive();
}

void TransferIndicator::showPicture(Picture picture)
{
    picture_ = picture;
    // Picture::None shows an empty pixmap.
    strip_->setPixmap(picture == Picture::Connecting ? connecting_
                      : picture == Picture::LoggedIn ? loggedIn_
                                                     : QPixmap());
}

void TransferIndicator::setPhase(FtpPhase phase)
{
    switch (phase) {
    case FtpPhase::Connecting:
        showPicture(Picture::Connecting);
        // Starting at minus the strip's width lets it slide in from fully hidden.
        strip_->move(-strip_->width(), strip_->y());
        timer_->start();
        break;
    case FtpPhase::LoggedIn:
        showPicture(Picture::LoggedIn);
        timer_->stop();
        // The strip stays wherever the last step left it.
        break;
    case FtpPhase::Idle:
        timer_->stop();
        // Idle keeps whatever picture was shown last.
        strip_->move(0, strip_->y());
        break;
    }
}

void TransferIndicator::step()
{
    // Past the right edge it comes in again from the left.
    int left = strip_->x() + kStep;
    // From left 110 the next step gives 120, which reaches the frame width and resets the strip to
    // -48.
    if (left >= width())
        left = -strip_->width();
    strip_->move(left, strip_->y());
}

} // namespace kestrovan
