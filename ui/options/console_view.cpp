/*
 * Buffers console text and shows it in batches: clearText and appendText only queue, and a
 * single-shot timer calls flush, which applies a pending clear and then appends the queue.
 */
#include "ui/options/console_view.h"

#include "link/telnet_text.h"

#include <QFontDatabase>

namespace kestrovan {

ConsoleView::ConsoleView(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view keeps at most 2000 lines.
    setMaximumBlockCount(2000);
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(16, 16, 16));
    p.setColor(QPalette::Text, QColor(0, 255, 0));
    setPalette(p);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    update_.setSingleShot(true);
    update_.setInterval(kUpdateMs);
    connect(&update_, &QTimer::timeout, this, &ConsoleView::flush);
}

void ConsoleView::clearText()
{
    pending_.clear();
    // A clear also waits for the timer, so it takes effect before text queued after it.
    clearFirst_ = true;
    if (!update_.isActive())
        update_.start();
}

void ConsoleView::appendText(const QString &lines)
{
    pending_ += lines;
    if (pending_.size() > kConsoleRoom) {
        // More than the console holds: what was shown before is gone too.
        pending_ = pending_.right(kConsoleRoom);
        clearFirst_ = true;
    }
    if (!update_.isActive())
        update_.start();
}

void ConsoleView::flush()
{
    update_.stop();
    if (clearFirst_)
        clear();
    clearFirst_ = false;
    if (pending_.isEmpty())
        return;
    QString text = pending_;
    pending_.clear();
    // Line ends become single newlines and the last one is dropped, since appendPlainText starts
    // its own line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    appendPlainText(text);
}

} // namespace kestrovan
