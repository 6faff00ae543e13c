/*
 * One panel class serves both genres and countries, chosen by Kind: a member list of the services
 * in the chosen group and a list of the groups themselves. Group ids are 1-based row numbers of
 * groupView_, with 0 meaning none. Selecting a group points memberModel_ at that id. Edits go
 * through runner_, and an empty change means the edit did nothing, so the selection is left as it
 * was. Services join a group by a drop from the service list or a paste from clipboards_, which
 * both need setServiceList first. They leave by a double click or the member menu after a
 * confirmation. The group menu and the name dialog exist only for genres.
 */
#include "ui/lists/group_panel.h"

#include "lists/group_edit.h"
#include "services/service_model.h"
#include "text/name_text.h"
#include "ui/control_ids.h"
#include "ui/lists/drag_list_view.h"
#include "ui/controls/list_look.h"
#include "ui/controls/list_menu.h"
#include "ui/lists/name_dialog.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrovan {

using lists::MemberListModel;
using lists::NameListModel;

namespace {

// Shows the hourglass while a long operation runs.
struct BusyCursor {
    // Sets the cursor on construction and restores it on destruction, so it comes back on every
    // path out of the scope.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

GroupPanel::GroupPanel(Document &document, Prompter &prompter, Kind kind, lists::ListClipboards &clipboards,
                       QWidget *parent)
    : QWidget(parent), document_(document), prompter_(prompter), runner_(document, prompter, this), kind_(kind),
      group_(kind == Kind::Genre ? lists::Group::Genre : lists::Group::Country), clipboards_(clipboards)
{
    const bool genre = kind == Kind::Genre;
    groupModel_ = new NameListModel(document_, genre ? NameListModel::Table::Genres : NameListModel::Table::Countries,
                                    this);
    memberModel_ = new MemberListModel(document_, group_, this);
    groupView_ =
        makeReportList(genre ? ids::genreList : ids::countryList, groupModel_, -1, lists::kKeyRole, &document_);
    // Single selection keeps selectedGroup down to one row.
    groupView_->setSelectionMode(QAbstractItemView::SingleSelection);
    memberView_ = new DragListView;
    setUpReportList(memberView_, genre ? ids::genreMemberList : ids::countryMemberList, memberModel_, -1,
                    lists::kKeyRole, &document_);
    memberView_->setToolTip(QStringLiteral("Duble click to remove item"));
    // Members come only from the service list; where they land plays no part.
    memberView_->setDragsRows(false);
    memberView_->setShowsDropLine(false);

    memberMenu_ = makeListMenu(genre ? ids::genreMemberMenu : ids::countryMemberMenu, this);
    connect(addMenuItem(memberMenu_, genre ? ids::genreMemberDeleteAction : ids::countryMemberDeleteAction,
                        QStringLiteral("Delete Item")),
            &QAction::triggered, this, &GroupPanel::removeMember);
    memberMenu_->addSeparator()->setObjectName(genre ? ids::genreMemberFirstBreak : ids::countryMemberFirstBreak);
    connect(addMenuItem(memberMenu_, genre ? ids::genreMemberPasteAction : ids::countryMemberPasteAction,
                        QStringLiteral("Paste (from FAV)")),
            &QAction::triggered, this, &GroupPanel::pasteFromBouquet);
    memberMenu_->addSeparator()->setObjectName(genre ? ids::genreMemberSecondBreak : ids::countryMemberSecondBreak);
    connect(addMenuItem(memberMenu_, genre ? ids::genreMemberLocateAction : ids::countryMemberLocateAction,
                        QStringLiteral("Locate In Service List")),
            &QAction::triggered, this, &GroupPanel::locateMember);
    popUpOnRightRelease(memberView_, memberMenu_);
    if (genre) {
        groupMenu_ = makeListMenu(ids::genreMenu, this);
        connect(addMenuItem(groupMenu_, ids::removeGenreAction, QStringLiteral("Remove Genre")), &QAction::triggered,
                this, &GroupPanel::removeGenre);
        connect(addMenuItem(groupMenu_, ids::insertGenreAction, QStringLiteral("Insert Genre")), &QAction::triggered,
                this, &GroupPanel::insertGenre);
        connect(addMenuItem(groupMenu_, ids::addGenreAction, QStringLiteral("Add Genre")), &QAction::triggered, this,
                &GroupPanel::addGenre);
        groupMenu_->addSeparator()->setObjectName(ids::genreMenuBreak);
        connect(addMenuItem(groupMenu_, ids::renameGenreAction, QStringLiteral("Rename Genre")), &QAction::triggered,
                this, &GroupPanel::renameGenre);
        popUpOnRightRelease(groupView_, groupMenu_);
        // Only genres get the dialog. The genre commands return on kind_ before using it, and the
        // subscription below checks it for null.
        nameDialog_ = new NameDialog(ids::genreNameDialog, QStringLiteral("Kestrovan"), this);
    }

    auto *members = new QVBoxLayout;
    members->addWidget(listCaption(genre ? QStringLiteral("Genre details") : QStringLiteral("Country details"),
                                   ids::caption(genre ? 7 : 0)));
    members->addWidget(memberView_, 1);
    auto *groups = new QVBoxLayout;
    groups->addWidget(
        listCaption(genre ? QStringLiteral("Genre") : QStringLiteral("Country"), ids::caption(genre ? 8 : 1)));
    groups->addWidget(groupView_, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The member side takes 55 parts of the width and the group side 45.
    layout->addLayout(members, 55);
    layout->addLayout(groups, 45);

    // The members always show the chosen genre or country.
    connect(groupView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { memberModel_->setGroupId(selectedGroup()); });
    // After a group reset such as a rename or removal, the member model is repointed only when the
    // id really changed. The status texts are refreshed either way.
    connect(groupModel_, &QAbstractItemModel::modelReset, this, [this] {
        if (selectedGroup() != memberModel_->groupId())
            memberModel_->setGroupId(selectedGroup());
        emit statusTextsChanged();
    });
    // Member count changes show up in the status texts.
    connect(memberModel_, &QAbstractItemModel::modelReset, this, &GroupPanel::statusTextsChanged);
    connect(memberView_, &DragListView::dropped, this,
            [this](const QObject *source, const QMimeData *mime, int) { dropOnMembers(source, mime); });
    connect(memberView_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { removeMemberAt(index.row()); });

    // Loading a whole new set closes an open name dialog, which clears its pending action, so no
    // name is applied to the new set.
    subscription_ = document_.subscribe([this](const Change &change) {
        if (change.has(Change::WholeSet) && nameDialog_)
            nameDialog_->dismiss();
    });
}

void GroupPanel::setServiceList(QTableView *view, ServiceTableModel *model)
{
    serviceView_ = view;
    serviceModel_ = model;
    // Only the service list's drags reach the members, since the member list's own drags are off.
    memberView_->setDropSources({view});
}

QTableView *GroupPanel::memberView()
{
    return memberView_;
}

int GroupPanel::selectedGroup() const
{
    const auto rows = groupView_->selectionModel()->selectedRows();
    // Example: the third row selected gives id 3.
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void GroupPanel::selectGroup(int id)
{
    // Example: with 4 groups, selectGroup(5) or selectGroup(0) clears the selection and shows no
    // members.
    if (id < 1 || id > groupModel_->rowCount()) {
        groupView_->selectionModel()->clearSelection();
        memberModel_->setGroupId(0);
        return;
    }
    const auto index = groupModel_->index(id - 1, 0);
    groupView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);
    groupView_->scrollTo(index);
    // Skips resetting the member model when it already shows this group.
    if (memberModel_->groupId() != id)
        memberModel_->setGroupId(id);
}

QStringList GroupPanel::statusTexts() const
{
    const int members = memberModel_->rowCount();
    if (kind_ == Kind::Genre)
        return {QStringLiteral("Items in Genre : %1").arg(members),
                QStringLiteral("Genre : %1").arg(groupModel_->rowCount())};
    return {QStringLiteral("Items in Country : %1").arg(members),
            QStringLiteral("Country : %1").arg(groupModel_->rowCount())};
}

// The record offsets of every service in set order, empty with no set loaded; the genre remove and
// insert edits take them.
std::vector<std::size_t> GroupPanel::allRecords() const
{
    std::vector<std::size_t> records;
    if (const auto *set = document_.set()) {
        records.reserve(set->services.rows().size());
        for (const auto &row : set->services.rows())
            records.push_back(row.recordOffset);
    }
    return records;
}

QString GroupPanel::groupNameAt(int row) const
{
    // row is 0-based; callers pass id - 1.
    return groupModel_->index(row, 0).data().toString();
}

bool GroupPanel::hasServices() const
{
    const auto *set = document_.set();
    return set && !set->services.rows().empty();
}

void GroupPanel::removeGenre()
{
    // Example: removing genre 4 of 4 leaves 3 and selects 3; removing genre 2 of 4 selects the new
    // genre 2.
    const int genre = selectedGroup();
    if (kind_ != Kind::Genre || genre < 1)
        return;
    if (runner_.run(edits::removeGenre(genre, allRecords())).change.empty())
        return;
    // The genre that took its place, or the new last one.
    selectGroup(std::min(genre, groupModel_->rowCount()));
}

void GroupPanel::insertGenre()
{
    if (kind_ != Kind::Genre || !hasServices())
        return;
    const int genre = selectedGroup();
    // Without genres the dialog opens, but there is nothing to insert before.
    if (groupModel_->rowCount() > 0 && genre < 1)
        return;
    // The dialog starts with the selected genre's name. The id is captured now and used when OK
    // comes, and the inserted genre takes that id.
    nameDialog_->ask(genre < 1 ? QString() : groupNameAt(genre - 1), [this, genre](const QString &name) {
        const auto bytes = nameBytes(name);
        if (runner_.run(edits::insertGenre(genre, bytes, allRecords())).change.empty())
            return;
        selectGroup(genre);
    });
}

void GroupPanel::addGenre()
{
    if (kind_ != Kind::Genre || !hasServices())
        return;
    const int genre = selectedGroup();
    // Starts from the selected genre's name too, but the new genre always goes last and is then
    // selected.
    nameDialog_->ask(genre < 1 ? QString() : groupNameAt(genre - 1), [this](const QString &name) {
        const auto bytes = nameBytes(name);
        if (runner_.run(edits::addGenre(bytes)).change.empty())
            return;
        selectGroup(groupModel_->rowCount());
    });
}

void GroupPanel::renameGenre()
{
    const int genre = selectedGroup();
    if (kind_ != Kind::Genre || genre < 1)
        return;
    // The rename keeps the same id, so the genre is reselected after the model reset.
    nameDialog_->ask(groupNameAt(genre - 1), [this, genre](const QString &name) {
        const auto bytes = nameBytes(name);
        if (runner_.run(edits::renameGenre(genre, bytes)).change.empty())
            return;
        selectGroup(genre);
    });
}

// Shows the given message and returns false when there are no groups.
bool GroupPanel::groupsThere(const char *otherwise)
{
    if (groupModel_->rowCount() > 0)
        return true;
    prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"), QString::fromLatin1(otherwise));
    return false;
}

// Needs a chosen group and at least one record; the edit's result is not checked.
void GroupPanel::assign(const std::vector<std::size_t> &records)
{
    const int id = selectedGroup();
    if (id < 1 || records.empty())
        return;
    runner_.run(edits::assignGroup(group_, id, records));
}

void GroupPanel::dropOnMembers(const QObject *source, const QMimeData *mime)
{
    const auto *set = document_.set();
    // Only drags from the service list set by setServiceList are taken, and only while a set is
    // loaded.
    if (!set || !mime || source != serviceView_)
        return;
    if (!groupsThere(kind_ == Kind::Genre ? lists::kNoGenre : lists::kNoCountryToDrop))
        return;
    // The services the drag carries, by their numbers in the service list.
    std::vector<std::size_t> records;
    const auto &rows = set->services.rows();
    // The payload is read as lines of 1-based service row numbers. Lines that fail to parse or are
    // out of range are skipped. Example: "3\n7\nx" with 5 rows keeps only row 3, that is rows[2].
    for (const auto &line : mime->data(QString::fromLatin1(ServiceTableModel::kMimeType)).split('\n')) {
        bool ok = false;
        const auto rowNumber = line.toULongLong(&ok);
        if (ok && rowNumber >= 1 && rowNumber <= rows.size())
            records.push_back(rows[rowNumber - 1].recordOffset);
    }
    assign(records);
}

void GroupPanel::pasteFromBouquet()
{
    // The no-groups message comes before the selection check, so an empty group list always gets
    // told.
    if (!groupsThere(kind_ == Kind::Genre ? lists::kNoGenre : lists::kNoCountryToPaste))
        return;
    if (selectedGroup() < 1 || !serviceModel_)
        return;
    BusyCursor busy;
    // Only the services the service list shows can be found.
    std::vector<const ServiceRow *> shownRows;
    // Only rows the service model currently shows are searched, row by row through rowAt.
    shownRows.reserve(static_cast<std::size_t>(serviceModel_->rowCount()));
    for (int r = 0; r < serviceModel_->rowCount(); ++r)
        shownRows.push_back(serviceModel_->rowAt(r));
    assign(lists::recordsOfItems(shownRows, clipboards_.items));
}

void GroupPanel::removeMemberAt(int row)
{
    const auto *service = memberModel_->serviceAt(row);
    if (!service)
        return;
    const auto record = service->recordOffset;
    // The edit runs only after the user confirms.
    if (!prompter_.confirm(this, QStringLiteral("Confirm"),
                           kind_ == Kind::Genre
                               ? QStringLiteral("Are you sure you want to delete 1 services from this genre ?\r\n\r\n")
                               : QStringLiteral(
                                     "Are you sure you want to delete 1 services from this Country ?\r\n\r\n")))
        return;
    // Example: removing row 2 of 3 leaves 2 rows and selects row 1; removing the only member gives
    // min(0, -1) = -1, which clears the selection.
    if (runner_.run(edits::removeFromGroup(group_, record)).change.empty())
        return;
    // The member that took its place, or the new last one.
    memberView_->selectOnly(std::min(row, memberModel_->rowCount() - 1));
}

void GroupPanel::removeMember()
{
    removeMemberAt(memberView_->chosenRow());
}

void GroupPanel::locateMember()
{
    // Nothing happens unless the service list shows rows. The owner handles the locate through the
    // record offset.
    if (!serviceModel_ || serviceModel_->rowCount() == 0)
        return;
    if (const auto *service = memberModel_->serviceAt(memberView_->chosenRow()))
        emit locateRequested(service->recordOffset);
}

} // namespace kestrovan
