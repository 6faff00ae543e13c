// The look every report list of the window shares: full-row selection,
// compact fixed rows, and stripes (odd rows a faint blue, even rows white).
#pragma once

#include <QColor>
#include <QString>

class QTableView;

namespace kestrovan {

inline const QColor kStripeOdd(250, 250, 255);
inline const QColor kStripeEven(255, 255, 255);

void styleReportList(QTableView *view);
void setListTextColour(QTableView *view, const QColor &color);

} // namespace kestrovan

class QAbstractItemModel;
class QLabel;

namespace kestrovan {

class Document;

// A report list over a model, showing its first `visibleColumns` columns
// (all when -1), with the window's look. When the model gives keys under
// `keyRole` (0: none) and reads `document`, the selection stays on the same
// records through a refresh within one loaded set.
QTableView *makeReportList(QLatin1StringView objectName, QAbstractItemModel *model, int visibleColumns = -1,
                           int keyRole = 0, const Document *document = nullptr);
// The widths of a list of service references: the name takes the room, the
// tuner and the satellite columns keep what they need.
void sizeReferenceColumns(QTableView *view);
// The same for a view made elsewhere (a subclass).
void setUpReportList(QTableView *view, QLatin1StringView objectName, QAbstractItemModel *model, int visibleColumns = -1,
                     int keyRole = 0, const Document *document = nullptr);
// The bold framed caption over a list.
QLabel *listCaption(const QString &text, const QString &objectName);

} // namespace kestrovan
