// The look every report list of the window shares: full-row selection,
// compact fixed rows, and stripes (odd rows a faint blue, even rows white).
#pragma once

#include <QColor>

class QTableView;

namespace kestrovan {

inline const QColor kStripeOdd(250, 250, 255);
inline const QColor kStripeEven(255, 255, 255);

void styleReportList(QTableView *view);
void setListTextColour(QTableView *view, const QColor &color);

} // namespace kestrovan
