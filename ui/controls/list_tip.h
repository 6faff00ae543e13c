// The one tip of the service list and the bouquet items: both lists share
// it and the row it was last built for, so a row number reached on one list
// counts as reached on the other.
#pragma once

#include <QString>

#include <functional>

class QAbstractItemView;
class QPoint;
class QWidget;

namespace kestrovan {

class BalloonTip;

struct ListTip {
    BalloonTip *tip = nullptr;
    int row = 0; // the 1-based row the tip was last built for; 0: none

    // The pointer moved over a list's viewport: the tip is built anew only
    // when it reaches another row (`text` gives a 0-based row's text), and
    // taken away below the last row.
    void follow(QAbstractItemView *view, const QPoint &pos, const QString &title,
                const std::function<QString(int row)> &text);
    // The pointer left a list: coming back to the same row shows the tip
    // again.
    void leave(QWidget *viewport);
    void hide();
};

} // namespace kestrovan
