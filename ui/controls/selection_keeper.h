// Keeps a view's selection and current row on the same records when its
// model is reset: before the reset it notes the keys the model gives the
// selected rows under a role, afterwards it selects the rows that carry
// those keys again (rows whose records are gone stay unselected). A reset
// for a newly loaded set keeps nothing: the set's lists start afresh, even
// where the new set holds the same records.
#pragma once

#include <QObject>
#include <QVariant>

#include <vector>

class QAbstractItemView;

namespace kestrovan {

class Document;

class SelectionKeeper : public QObject {
    Q_OBJECT
public:
    // Watches the view's model (set before), which reads the document; the
    // keeper belongs to the view.
    SelectionKeeper(QAbstractItemView *view, int keyRole, const Document &document);

private:
    void remember();
    void restore();

    QAbstractItemView *view_;
    int keyRole_;
    const Document &document_;
    std::vector<QVariant> selected_;
    QVariant current_;
};

} // namespace kestrovan
