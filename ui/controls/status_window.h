// The small frameless window that tells what a transfer or import is doing
// ("Conecting...", "Uploading...") in large blinking text over the main
// window.
#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace kestrovan {

class StatusWindow : public QWidget {
    Q_OBJECT
public:
    explicit StatusWindow(QWidget *owner);

    void setStatus(const QString &text);
    QString status() const;
    // Whether the text shows in its bright look (it blinks to grey and back).
    bool bright() const { return bright_; }
    // Whether the text is blinking: only while the window shows.
    bool blinking() const { return blink_.isActive(); }
    // Shows the window centred over its owner.
    void popUp();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void blink();

    QWidget *owner_;
    QLabel *text_;
    QTimer blink_;
    bool bright_ = true;
};

} // namespace kestrovan
