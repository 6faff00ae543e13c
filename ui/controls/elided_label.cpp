/*
 * Draws a one-line label that cuts its text with a trailing ellipsis when its contents rect is too
 * narrow. isElided decides on each paint, so the tool tip follows every resize and text change.
 */
#include "ui/controls/elided_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace kestrovan {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize full = QLabel::minimumSizeHint();
    // The minimum width is the room for "Xx..." plus the frame and the margin on both sides. It
    // never exceeds QLabel's own minimum, so a short text keeps its natural minimum.
    return {qMin(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("Xx...")) + 2 * frameWidth() + 2 * margin()),
            full.height()};
}

bool ElidedLabel::isElided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin() - indent();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    // The whole text stays at hand under the pointer when it is cut.
    const QString tip = isElided() ? text() : QString();
    // The tip is set only when it differs, so it is not reset on every paint, and an empty tip
    // clears it once the text fits again.
    if (toolTip() != tip)
        setToolTip(tip);
    if (tip.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    style()->drawItemText(&p, r, int(alignment() | Qt::TextSingleLine), palette(), isEnabled(), shown, foregroundRole());
}

} // namespace kestrovan
