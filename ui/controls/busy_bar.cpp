/*
 * An indeterminate progress bar: while it runs, a timer moves a green glint across a grey rounded
 * track. setRunning resets the glint and its step and starts or stops the timer. tick advances the
 * glint; once the glint passes twice the width, tick rests one longer interval and restarts it
 * from the left.
 */
#include "ui/controls/busy_bar.h"

#include "ui/control_ids.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrovan {

namespace {

constexpr double kGlintWidth = 115 * 0.5; // drawn at half the track's scale
constexpr double kStartLeft = -133; // 2000 twips to the left
constexpr double kRestartLeft = -120; // 1800 twips

} // namespace

BusyBar::BusyBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(ids::busyBar);
    setFixedHeight(17);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &BusyBar::tick);
}

void BusyBar::setRunning(bool running)
{
    running_ = running;
    step_ = kSlow;
    glint_ = kStartLeft;
    if (running) {
        timer_.setInterval(kTickMs);
        timer_.start();
    } else {
        timer_.stop();
    }
    update();
}

void BusyBar::tick()
{
    if (!running_) {
        timer_.stop();
        return;
    }
    // Reset on each tick, so the rest interval lasts for one tick only.
    timer_.setInterval(kTickMs);
    glint_ += step_;
    // The glint crosses the track in the first half of its travel, runs on
    // unseen, rests once and comes in again from the left.
    if (glint_ > 2.0 * width()) {
        timer_.setInterval(kRestMs);
        glint_ = kRestartLeft;
    }
    update();
}

void BusyBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At the fixed 17-pixel height the track is 13 high, so a radius of half its height gives
    // semicircular ends.
    const QRectF track = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -1.5);
    QPainterPath path;
    path.addRoundedRect(track, track.height() / 2, track.height() / 2);
    QLinearGradient grey(track.topLeft(), track.bottomLeft());
    grey.setColorAt(0, QColor(236, 236, 236));
    grey.setColorAt(1, QColor(205, 205, 205));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(grey);
    p.drawPath(path);
    if (!running_)
        return;
    p.setClipPath(path);
    // The glint starts off the track at -133, so the first ticks show nothing until its 57.5-pixel
    // width reaches the track.
    const QRectF glint(glint_, track.top() + 1, kGlintWidth, track.height() - 2);
    QLinearGradient green(glint.topLeft(), glint.topRight());
    // Transparent ends and a nearly opaque middle give the glint soft edges.
    green.setColorAt(0, QColor(70, 200, 70, 0));
    green.setColorAt(0.5, QColor(60, 210, 60, 230));
    green.setColorAt(1, QColor(70, 200, 70, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawRoundedRect(glint, glint.height() / 2, glint.height() / 2);
}

} // namespace kestrovan
