/*
 * Shows a status text in large bold type in a frameless tool window and blinks it while the window
 * is visible. showEvent starts the 50 ms timer and hideEvent stops it. Each tick flips bright_ and
 * sets the label's palette anew. popUp centres the window on its owner's frame before showing it.
 */
#include "ui/controls/status_window.h"

#include "ui/control_ids.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrovan {

StatusWindow::StatusWindow(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      owner_(owner)
{
    setObjectName("Form5");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(312, 42); // 4680 x 630 twips
    text_ = new QLabel(QStringLiteral("..."));
    text_->setObjectName(ids::status::text);
    text_->setAlignment(Qt::AlignCenter);
    text_->setAutoFillBackground(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(24);
    f.setBold(true);
    text_->setFont(f);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    blink_.setInterval(50);
    connect(&blink_, &QTimer::timeout, this, &StatusWindow::blink);
    // blink flips bright_ before choosing a colour, so it starts false here.
    bright_ = false;
    blink(); // the bright look first
}

void StatusWindow::setStatus(const QString &text)
{
    text_->setText(text);
}

QString StatusWindow::status() const
{
    return text_->text();
}

void StatusWindow::popUp()
{
    if (owner_) {
        const QRect o = owner_->frameGeometry();
        // Centring uses the owner's frame geometry, title bar included; without an owner the
        // window shows wherever it last was.
        move(o.left() + o.width() / 2 - width() / 2, o.top() + o.height() / 2 - height() / 2);
    }
    show();
}

void StatusWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    blink_.start();
}

void StatusWindow::hideEvent(QHideEvent *event)
{
    // Nothing blinks unseen.
    blink_.stop();
    QWidget::hideEvent(event);
}

void StatusWindow::blink()
{
    // Almost white on the title-bar colour, and grey on it in turn; the
    // window stays in front by its own flag.
    bright_ = !bright_;
    QPalette p = text_->palette();
    // The background is the active Highlight colour of the window's own palette, read again on
    // every tick.
    p.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::WindowText, bright_ ? QColor(250, 250, 255) : QColor(160, 160, 160));
    text_->setPalette(p);
}

} // namespace kestrovan
