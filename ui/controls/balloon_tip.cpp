/*
 * A frameless tool-tip window shown near the pointer over one attached widget. attach filters the
 * target's events and starts the delay timer. Its timeout runs popUp, which lays out, places and
 * shows the tip and starts a five-second hide timer. The filter hides the tip early on leave,
 * hide, click or wheel. The mask and the painting share one outline.
 */
#include "ui/controls/balloon_tip.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

#ifdef KESTROVAN_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace kestrovan {

namespace {

constexpr int kMargin = 8;
constexpr int kArrow = 10;
constexpr int kIconSize = 16;

QString displayText(const QString &text)
{
    QString t = text;
    // CR LF is folded to LF, so relayout's measuring and paintEvent's drawing break lines the same
    // way.
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Whether the pixels the tip leaves see-through show what lies behind it. An
// X11 display shows them only while a compositing manager runs (it owns the
// selection _NET_WM_CM_S0); without one they come out black.
bool seeThroughShows()
{
    // Only the X11 platform is asked; every other platform counts as showing see-through pixels.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
#ifdef KESTROVAN_HAVE_XCB
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    static constexpr char kSelection[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kSelection - 1, kSelection), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    const bool composited = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return composited;
#else
    return false;
#endif
}

} // namespace

// With no parent widget, the tip is its own top-level window; the owner's destruction deletes it
// later.
BalloonTip::BalloonTip(QObject *owner) : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("ListTip"));
    delay_.setSingleShot(true);
    delay_.setInterval(500);
    visible_.setSingleShot(true);
    visible_.setInterval(5000);
    connect(&delay_, &QTimer::timeout, this, &BalloonTip::popUp);
    connect(&visible_, &QTimer::timeout, this, &QWidget::hide);
}

BalloonTip::~BalloonTip() = default;

void BalloonTip::setTipText(const QString &text)
{
    text_ = text;
    if (isVisible()) {
        relayout();
        update();
    }
}

void BalloonTip::attach(QWidget *target)
{
    detach();
    target_ = target;
    if (target_)
        target_->installEventFilter(this);
    // The delay starts at attach time, not on a later enter event.
    delay_.start();
}

void BalloonTip::detach()
{
    delay_.stop();
    visible_.stop();
    hide();
    // target_ is a QPointer, so a destroyed target reads as null and no filter removal is
    // attempted.
    if (target_)
        target_->removeEventFilter(this);
    target_ = nullptr;
}

bool BalloonTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            delay_.stop();
            visible_.stop();
            hide();
            break;
        default:
            break;
        }
    }
    // The base handler still runs, so the target receives every event, including those that hid
    // the tip.
    return QWidget::eventFilter(watched, event);
}

void BalloonTip::relayout()
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(font()), fmBold(bold);
    const QRect body = fm.boundingRect(QRect(0, 0, 600, 2000), Qt::TextWordWrap, displayText(text_));
    int w = body.width();
    int h = body.height();
    if (!title_.isEmpty() || icon_ != Icon::None) {
        w = qMax(w, fmBold.horizontalAdvance(title_) + (icon_ != Icon::None ? kIconSize + 6 : 0));
        h += qMax(fmBold.height(), kIconSize) + 4;
    }
    // Margins on both sides, plus 2 for the border pen and 10 for the arrow: a 200×30 text with no
    // title, in balloon form, gives 218×58.
    resize(w + 2 * kMargin + 2, h + 2 * kMargin + (balloon_ ? kArrow : 0) + 2);
    if (masked_) {
        QBitmap mask(size());
        mask.fill(Qt::color0);
        QPainter p(&mask);
        p.setPen(Qt::color1);
        p.setBrush(Qt::color1);
        p.drawPath(outline());
        p.end();
        setMask(mask);
    } else {
        clearMask();
    }
}

QPainterPath BalloonTip::outline() const
{
    // The half-pixel inset centres the 1-pixel pen on whole pixels.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    if (!balloon_) {
        path.addRect(box);
        return path;
    }
    box.setTop(box.top() + kArrow);
    path.addRoundedRect(box, 8, 8);
    QPainterPath arrow;
    // The arrow's base dips 1 pixel into the box so the union has no seam. Its apex sits 20 pixels
    // from the left and 10 above the box.
    arrow.moveTo(box.left() + kArrow * 1.5, box.top() + 1);
    arrow.lineTo(box.left() + kArrow * 2, box.top() - kArrow);
    arrow.lineTo(box.left() + kArrow * 3, box.top() + 1);
    arrow.closeSubpath();
    return path.united(arrow);
}

void BalloonTip::popUp()
{
    if (!target_ || !target_->isVisible())
        return;
    masked_ = !(seeThrough_ ? *seeThrough_ : seeThroughShows());
    relayout();
    // Puts the arrow's apex, 20 pixels in from the left, at the cursor's x, with the tip 18 pixels
    // below the cursor.
    QPoint at = QCursor::pos() + QPoint(-kArrow * 2, 18);
    if (const QScreen *screen = QApplication::screenAt(QCursor::pos())) {
        const QRect area = screen->availableGeometry();
        // Horizontally the tip stays inside the screen's available area; vertically only the
        // bottom is clamped.
        at.setX(qBound(area.left(), at.x(), area.right() - width()));
        at.setY(qMin(at.y(), area.bottom() - height()));
    }
    move(at);
    show();
    visible_.start();
}

void BalloonTip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor back = palette().color(QPalette::ToolTipBase);
    const QColor fore = palette().color(QPalette::ToolTipText);
    // Cut by a mask, the tip has no see-through pixels: the edge blends into
    // its own background instead.
    if (masked_)
        p.fillRect(rect(), back);
    p.setPen(QPen(fore, 1));
    p.setBrush(back);
    p.drawPath(outline());

    int x = kMargin;
    int y = (balloon_ ? kArrow : 0) + kMargin;
    p.setPen(fore);
    if (!title_.isEmpty() || icon_ != Icon::None) {
        QFont bold = font();
        bold.setBold(true);
        const int line = qMax(QFontMetrics(bold).height(), kIconSize);
        if (icon_ != Icon::None) {
            const auto sp = icon_ == Icon::Information ? QStyle::SP_MessageBoxInformation
                          : icon_ == Icon::Warning     ? QStyle::SP_MessageBoxWarning
                                                       : QStyle::SP_MessageBoxCritical;
            style()->standardIcon(sp).paint(&p, QRect(x, y + (line - kIconSize) / 2, kIconSize, kIconSize));
            x += kIconSize + 6;
        }
        p.setFont(bold);
        p.drawText(QRect(x, y, width(), line), Qt::AlignVCenter | Qt::AlignLeft, title_);
        p.setFont(font());
        x = kMargin;
        // The body starts below the header row plus 4 pixels, matching the height relayout
        // reserved.
        y += line + 4;
    }
    p.drawText(QRect(x, y, width() - 2 * kMargin, height()), Qt::TextWordWrap, displayText(text_));
}

} // namespace kestrovan
