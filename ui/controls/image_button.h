// The program's push button: a rounded bar drawn in one of three faces (up,
// over, down) with its caption on top.
#pragma once

#include <QAbstractButton>

namespace kestrovan {

class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Face { Up, Over, Down };

    explicit ImageButton(const QString &caption, QWidget *parent = nullptr);

    Face face() const { return face_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The pointer came over the button (the face turned to "over").
    void mouseOver();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // The caption band, 20 pixels high, lying one pixel below the middle:
    // only it takes the mouse.
    QRect captionBand() const;
    void setFace(Face face);

    Face face_ = Face::Up;
    // The pointer is over the button, as the last enter, leave or move
    // found it.
    bool pointerOver_ = false;
    // The left press turned the face down; its release turns it up.
    bool pressedDown_ = false;
};

} // namespace kestrovan
