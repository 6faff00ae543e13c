// The about box: the credits scroll up, light blue on black, fading towards
// the edges. A click on it, Enter or Space closes it.
#pragma once

#include "ui/controls/about_credits.h"

#include <QDialog>

#include <optional>

class QPushButton;
class QTimer;

namespace kestrovan {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize kClientSize{341, 117};

    explicit AboutDialog(QWidget *parent = nullptr);

    const CreditsScroller &scroller() const { return *scroller_; }
    QTimer *redrawTimer() { return redrawTimer_; }
    const CreditsScroller::Frame &frame() const { return frame_; }
    // The font a line is drawn in.
    static QFont fontOf(const CreditLine &line);

    // Opens the box over the parent and waits until it is closed.
    static void showCredits(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void redraw();

    std::optional<CreditsScroller> scroller_;
    CreditsScroller::Frame frame_;
    QTimer *redrawTimer_; // ReDrawTimer
    QPushButton *okButton_; // cmdOk: below the visible area, holds the focus
};

} // namespace kestrovan
