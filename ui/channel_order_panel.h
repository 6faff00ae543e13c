// The "All Ch." tab: the all-TV order ("All Channel TV") and the all-radio
// order ("All Channel Radio").
#pragma once

#include "core/document.h"
#include "lists/list_models.h"

#include <QWidget>

class QTableView;

namespace kestrovan {

class ChannelOrderPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChannelOrderPanel(Document &document, QWidget *parent = nullptr);

    lists::RefListModel *tvModel() { return tvModel_; }
    lists::RefListModel *radioModel() { return radioModel_; }
    QTableView *tvView() { return tvView_; }
    QTableView *radioView() { return radioView_; }

    // Status panels 4 and 5 while the tab is shown.
    QStringList statusTexts() const;

signals:
    void statusTextsChanged();

private:
    Document &document_;
    lists::RefListModel *tvModel_;
    lists::RefListModel *radioModel_;
    QTableView *tvView_; // ListView8
    QTableView *radioView_; // ListView9
};

} // namespace kestrovan
