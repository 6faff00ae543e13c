// A label that keeps one line: when the room is narrower than its text, it
// shows the text cut with an ellipsis and the whole text as its tool tip.
#pragma once

#include <QLabel>

namespace kestrovan {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // True when the text does not fit and is shown cut.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kestrovan
