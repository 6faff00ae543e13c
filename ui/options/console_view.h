// The receiver's console on the "Options" page (Rich102): the text its
// shell sent in the last Telnet session, in green.
//
// Text comes in batches and is shown at most every few tens of
// milliseconds, however fast the receiver sends, so that the window stays
// responsive; the view never holds more than the session's console does.
#pragma once

#include <QPlainTextEdit>
#include <QTimer>

namespace kestrovan {

class ConsoleView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kUpdateMs = 40;

    explicit ConsoleView(QWidget *parent = nullptr);

    // The console was emptied.
    void clearText();
    // More lines, each ended by CR LF.
    void appendText(const QString &lines);
    // Shows what is waiting at once.
    void flush();
    // The characters waiting to be shown.
    qsizetype pendingChars() const { return pending_.size(); }

private:
    QString pending_;
    bool clearFirst_ = false;
    QTimer update_;
};

} // namespace kestrovan
