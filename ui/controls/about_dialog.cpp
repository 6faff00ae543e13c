/*
 * Shows the credits in a fixed-size dialog. A timer calls redraw, which takes the scroller's next
 * frame, adopts its interval and schedules a paint of that frame on black. The OK button lies
 * outside the visible area and holds the focus.
 */
#include "ui/controls/about_dialog.h"

#include "ui/control_ids.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace kestrovan {

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName("frmAboutCredits");
    setWindowTitle(QStringLiteral("About Kestrovan"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientSize);
    setAttribute(Qt::WA_OpaquePaintEvent);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(ids::about::ok);
    okButton_->setGeometry(256, 424, 57, 25);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

    scroller_.emplace(parseCredits(builtInCredits()), kClientSize, [](const CreditLine &line) {
        const QFontMetrics metrics(fontOf(line));
        return CreditsScroller::TextSize{metrics.horizontalAdvance(line.text), metrics.height()};
    });

    redrawTimer_ = new QTimer(this);
    redrawTimer_->setObjectName(ids::about::redrawTimer);
    redrawTimer_->setInterval(CreditsScroller::kTickMs);
    connect(redrawTimer_, &QTimer::timeout, this, &AboutDialog::redraw);
    redrawTimer_->start();
    okButton_->setFocus();
}

QFont AboutDialog::fontOf(const CreditLine &line)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // Qt takes only positive point sizes, so sizes below 1 become 1.
    font.setPointSize(std::max(1, line.fontSize));
    font.setBold(line.bold);
    font.setItalic(line.italic);
    return font;
}

void AboutDialog::showCredits(QWidget *parent)
{
    AboutDialog dialog(parent);
    dialog.exec();
}

void AboutDialog::redraw()
{
    frame_ = scroller_->tick();
    // Set on every tick, so a one-second hold lasts one interval and the next frame goes back to
    // kTickMs.
    redrawTimer_->setInterval(frame_.nextIntervalMs);
    update();
}

void AboutDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the whole area, which WA_OpaquePaintEvent relies on. Before the first tick the frame
    // is empty, so only black shows.
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto &lines = scroller_->lines();
    for (const auto &placed : frame_.lines) {
        const CreditLine &line = lines[static_cast<std::size_t>(placed.line)];
        if (line.text.isEmpty())
            continue;
        const QFont font = fontOf(line);
        painter.setFont(font);
        painter.setPen(placed.colour);
        // drawText takes a baseline, so the ascent is added to the top the scroller gave.
        painter.drawText(QPointF(placed.x, placed.y + QFontMetrics(font).ascent()), line.text);
    }
}

void AboutDialog::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    accept();
}

void AboutDialog::keyPressEvent(QKeyEvent *event)
{
    // What the OK button would take, were the focus elsewhere.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AboutDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (auto *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect o = owner->frameGeometry();
        const QRect own = frameGeometry();
        // Centres the dialog on the owner's top-level frame: an owner with left 100 and width 800,
        // and a dialog 341 wide, give x 330.
        move(o.left() + o.width() / 2 - own.width() / 2, o.top() + o.height() / 2 - own.height() / 2);
    }
}

void AboutDialog::done(int result)
{
    // Stopped before closing, so no tick runs after the dialog is done.
    redrawTimer_->stop();
    QDialog::done(result);
}

} // namespace kestrovan
