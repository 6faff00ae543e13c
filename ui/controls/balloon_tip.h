// A balloon-shaped tip with an icon and a bold title, attached to one widget
// at a time: it shows when the pointer rests over that widget.
#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace kestrovan {

class BalloonTip : public QWidget {
    Q_OBJECT
public:
    enum class Icon { None, Information, Warning, Error };

    explicit BalloonTip(QObject *owner = nullptr);
    ~BalloonTip() override;

    void setTitle(const QString &title) { title_ = title; update(); }
    QString title() const { return title_; }
    void setTipText(const QString &text);
    QString tipText() const { return text_; }
    void setIcon(Icon icon) { icon_ = icon; }
    void setBalloon(bool balloon) { balloon_ = balloon; }
    void setDelayTime(int ms) { delay_.setInterval(ms); }
    // Whether see-through pixels show what lies behind the tip. Unset, the
    // display is asked at each popup (an X11 display without a compositing
    // manager shows them black); where they do not show, the tip is cut to
    // its outline by a mask and painted opaque.
    void setSeeThrough(std::optional<bool> shows) { seeThrough_ = shows; }
    bool masked() const { return masked_; }

    // Attaches the tip to a widget, replacing any earlier attachment; the
    // tip appears once the pointer has rested there for the delay time.
    void attach(QWidget *target);
    // Hides the tip and detaches it.
    void detach();
    QWidget *target() const { return target_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void popUp();
    void relayout();
    // The outline of the tip in its own coordinates.
    QPainterPath outline() const;

    QString title_;
    QString text_;
    Icon icon_ = Icon::None;
    bool balloon_ = true;
    std::optional<bool> seeThrough_;
    bool masked_ = false;
    QPointer<QWidget> target_;
    QTimer delay_;
    QTimer visible_;
};

} // namespace kestrovan
