// The "Genre" and "Country" tabs: the genres or countries of all_channel.dat
// and the services of the chosen one. Genres are renamed, added, inserted
// and removed (popup D8, the genre name dialog); services join a genre or
// country by a drop from the service list or "Paste (from FAV)", and leave
// it by a double click or the member popup (D9, D10).
#pragma once

#include "core/document.h"
#include "lists/bouquet_edit.h"
#include "ui/edit_runner.h"
#include "lists/list_models.h"

#include <QMimeData>
#include <QWidget>

#include <cstddef>
#include <functional>

class QMenu;
class QTableView;

namespace kestrovan {

class DragListView;
class NameDialog;
class Prompter;
class ServiceTableModel;

class GroupPanel : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Genre, Country };

    GroupPanel(Document &document, Prompter &prompter, Kind kind, lists::ListClipboards &clipboards,
               QWidget *parent = nullptr);

    // The service list whose drops the members take and whose shown rows
    // "Paste (from FAV)" looks in.
    void setServiceList(QTableView *view, ServiceTableModel *model);

    Kind kind() const { return kind_; }
    lists::NameListModel *groupModel() { return groupModel_; }
    lists::MemberListModel *memberModel() { return memberModel_; }
    QTableView *groupView() { return groupView_; }
    QTableView *memberView();
    DragListView *memberDragView() { return memberView_; }
    // D8 (genres only; nullptr for countries).
    QMenu *groupMenu() { return groupMenu_; }
    // D9 or D10.
    QMenu *memberMenu() { return memberMenu_; }
    // The genre name dialog (nullptr for countries).
    NameDialog *nameDialog() { return nameDialog_; }

    // The 1-based id of the chosen genre or country, or 0.
    int selectedGroup() const;
    // Chooses a genre or country by its id (0: none); its members follow.
    void selectGroup(int id);

    // Status panels 4 and 5 while the tab is shown.
    QStringList statusTexts() const;

    // The genre commands (D8).
    void removeGenre();
    void insertGenre(); // asks for the name
    void addGenre(); // asks for the name
    void renameGenre(); // asks for the name
    // The member commands (D9, D10).
    void removeMember();
    void pasteFromBouquet();
    void locateMember();

signals:
    void statusTextsChanged();
    // "Locate In Service List" of a member: its service's record.
    void locateRequested(std::size_t record);

private:
    void dropOnMembers(const QObject *source, const QMimeData *mime);
    void removeMemberAt(int row);
    void assign(const std::vector<std::size_t> &records);
    bool groupsThere(const char *otherwise);
    std::vector<std::size_t> allRecords() const;
    QString groupNameAt(int row) const;
    bool hasServices() const;

    Document &document_;
    Prompter &prompter_;
    EditRunner runner_;
    Kind kind_;
    lists::Group group_;
    lists::ListClipboards &clipboards_;
    QTableView *serviceView_ = nullptr;
    ServiceTableModel *serviceModel_ = nullptr;
    lists::NameListModel *groupModel_;
    lists::MemberListModel *memberModel_;
    DragListView *memberView_; // ListView10 or ListView12
    QTableView *groupView_; // ListView11 or ListView13
    QMenu *groupMenu_ = nullptr; // D8
    QMenu *memberMenu_; // D9 or D10
    NameDialog *nameDialog_ = nullptr; // Form6
    Document::Subscription subscription_;
};

} // namespace kestrovan
