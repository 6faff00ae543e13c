// The "Genre" and "Country" tabs: the genres or countries of all_channel.dat
// and the services of the chosen one.
#pragma once

#include "core/document.h"
#include "lists/list_models.h"

#include <QWidget>

class QTableView;

namespace kestrovan {

class GroupPanel : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Genre, Country };

    GroupPanel(Document &document, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return kind_; }
    lists::NameListModel *groupModel() { return groupModel_; }
    QTableView *groupView() { return groupView_; }
    QTableView *memberView() { return memberView_; }

    // The 1-based id of the chosen genre or country, or 0.
    int selectedGroup() const;

    // Status panels 4 and 5 while the tab is shown.
    QStringList statusTexts() const;

signals:
    void statusTextsChanged();

private:
    Document &document_;
    Kind kind_;
    lists::NameListModel *groupModel_;
    QTableView *memberView_; // ListView10 or ListView12
    QTableView *groupView_; // ListView11 or ListView13
};

} // namespace kestrovan
