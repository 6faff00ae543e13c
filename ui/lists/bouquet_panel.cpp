/*
 * Builds the bouquet tab: a single-selection list of bouquets and a list of the selected bouquet's
 * items, each shown through its own model over the shared document. The views work in rows, while
 * every edit goes through runner_ with a table position; the bouquet model's positionOf and rowOf
 * convert between the two, and after a successful edit the panel selects the bouquet again by
 * position. Each change of the bouquet selection rebinds the item model. Keys reach the panel
 * through its event filter and run on release, and drops arrive through the views' dropped signal.
 */
#include "ui/lists/bouquet_panel.h"

#include "services/service_model.h"
#include "text/name_text.h"
#include "ui/controls/balloon_tip.h"
#include "ui/control_ids.h"
#include "ui/lists/drag_list_view.h"
#include "ui/controls/image_button.h"
#include "ui/controls/list_look.h"
#include "ui/controls/list_menu.h"
#include "ui/controls/list_tip.h"
#include "ui/lists/name_dialog.h"
#include "ui/prompter.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrovan {

using lists::NameListModel;
using lists::RefListModel;

namespace {

} // namespace

BouquetPanel::BouquetPanel(Document &document, Prompter &prompter, ListTip &tip, lists::ListClipboards &clipboards,
                           QWidget *parent)
    : QWidget(parent), document_(document), prompter_(prompter), runner_(document, prompter, this), tip_(tip),
      clipboards_(clipboards)
{
    bouquetModel_ = new NameListModel(document_, NameListModel::Table::Bouquets, this);
    itemModel_ = new RefListModel(document_, RefListModel::Source::Bouquet, this);
    itemView_ = new DragListView;
    setUpReportList(itemView_, ids::bouquetItemList, itemModel_, lists::kRefVisibleColumns, lists::kKeyRole,
                    &document_);
    itemView_->setToolTip(QStringLiteral("Duble click to remove item"));
    itemView_->setColumnWidth(int(lists::RefColumn::Service), 130);
    itemView_->setColumnWidth(int(lists::RefColumn::Tuner), 34);
    bouquetView_ = new DragListView;
    setUpReportList(bouquetView_, ids::bouquetList, bouquetModel_, -1, lists::kKeyRole, &document_);
    // With single selection, the first selected row that selectedBouquetRow reads is the only one.
    bouquetView_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each list takes drops only from the views it names; the items gain the service list once
    // setServiceList runs.
    bouquetView_->setDropSources({bouquetView_});
    itemView_->setDropSources({itemView_});
    // Tracking lets MouseMove arrive with no button pressed, so the event filter can move the tip
    // as the pointer passes over the rows.
    itemView_->viewport()->setMouseTracking(true);
    itemView_->viewport()->installEventFilter(this);
    // The filters on the views themselves catch the keys; the filter on the viewport handles only
    // the mouse.
    itemView_->installEventFilter(this);
    bouquetView_->installEventFilter(this);

    updateButton_ = new ImageButton(QStringLiteral("Update Ch. in FAV"));
    updateButton_->setObjectName(ids::updateBouquetItemsButton);
    upButton_ = new ImageButton(QStringLiteral("Up"));
    upButton_->setObjectName(ids::bouquetUpButton);
    downButton_ = new ImageButton(QStringLiteral("Down"));
    downButton_->setObjectName(ids::bouquetDownButton);
    for (auto *b : {upButton_, downButton_})
        b->setMinimumWidth(60);

    itemMenu_ = makeListMenu(ids::bouquetItemMenu, this);
    // Within the menu the shortcut acts only while the menu is open; the same keys on the list run
    // through itemKey when released.
    connect(addMenuItem(itemMenu_, ids::deleteItemAction, QStringLiteral("Delete Item"), QKeySequence(Qt::Key_Delete)),
            &QAction::triggered, this, &BouquetPanel::deleteItems);
    itemMenu_->addSeparator();
    connect(addMenuItem(itemMenu_, ids::cutItemsAction, QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &BouquetPanel::cutItems);
    connect(addMenuItem(itemMenu_, ids::copyItemsAction, QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C)),
            &QAction::triggered, this, &BouquetPanel::copyItems);
    connect(addMenuItem(itemMenu_, ids::pasteItemsAction, QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V)),
            &QAction::triggered, this, &BouquetPanel::pasteItems);
    itemMenu_->addSeparator();
    connect(addMenuItem(itemMenu_, ids::locateItemAction, QStringLiteral("Locate In Service List"),
                        QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, &BouquetPanel::locateItem);

    bouquetMenu_ = makeListMenu(ids::bouquetMenu, this);
    connect(addMenuItem(bouquetMenu_, ids::removeBouquetAction, QStringLiteral("Remove Bouquet"),
                        QKeySequence(Qt::SHIFT | Qt::Key_Delete)),
            &QAction::triggered, this, &BouquetPanel::removeBouquet);
    connect(addMenuItem(bouquetMenu_, ids::insertBouquetAction, QStringLiteral("Insert Bouquets"),
                        QKeySequence(Qt::SHIFT | Qt::Key_Insert)),
            &QAction::triggered, this, &BouquetPanel::insertBouquet);
    connect(addMenuItem(bouquetMenu_, ids::addBouquetAction, QStringLiteral("Add Bouquets")), &QAction::triggered, this,
            &BouquetPanel::addBouquet);
    bouquetMenu_->addSeparator();
    connect(addMenuItem(bouquetMenu_, ids::renameBouquetAction, QStringLiteral("Rename Bouquets"),
                        QKeySequence(Qt::CTRL | Qt::Key_R)),
            &QAction::triggered, this, &BouquetPanel::renameBouquet);
    bouquetMenu_->addSeparator();
    // These three carry their keys in the caption only, with no shortcut; Ctrl+X, Ctrl+C and
    // Ctrl+V on the bouquet list reach them through bouquetKey.
    connect(addMenuItem(bouquetMenu_, ids::cutBouquetAction, QStringLiteral("Cut Bouquet      (Ctrl+X)")),
            &QAction::triggered, this, &BouquetPanel::cutBouquet);
    connect(addMenuItem(bouquetMenu_, ids::copyBouquetAction, QStringLiteral("Copy Bouquet   (Ctrl+C)")),
            &QAction::triggered, this, &BouquetPanel::copyBouquet);
    connect(addMenuItem(bouquetMenu_, ids::pasteBouquetAction, QStringLiteral("Paste Bouquet   (Ctrl+V)")),
            &QAction::triggered, this, &BouquetPanel::pasteBouquet);
    popUpOnRightRelease(itemView_, itemMenu_);
    popUpOnRightRelease(bouquetView_, bouquetMenu_);

    // One dialog serves insert, add and rename; each of them hands ask its own callback for the
    // entered name.
    nameDialog_ = new NameDialog(ids::bouquetNameDialog, QString(), this);

    sizeReferenceColumns(itemView_);
    auto *items = new QVBoxLayout;
    items->addWidget(listCaption(QStringLiteral("User Bouquet details"), ids::caption(9)));
    items->addWidget(itemView_, 1);
    auto *itemButtons = new QHBoxLayout;
    itemButtons->addWidget(updateButton_);
    itemButtons->addStretch();
    items->addLayout(itemButtons);
    auto *bouquets = new QVBoxLayout;
    bouquets->addWidget(listCaption(QStringLiteral("Bouquets"), ids::caption(10)));
    bouquets->addWidget(bouquetView_, 1);
    auto *moves = new QHBoxLayout;
    moves->addWidget(upButton_);
    moves->addWidget(downButton_);
    moves->addStretch();
    bouquets->addLayout(moves);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The items side takes 55 parts of the spare width and the bouquets 45.
    layout->addLayout(items, 55);
    layout->addLayout(bouquets, 45);

    // The items always show the selected bouquet, however it was chosen.
    connect(bouquetView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { itemModel_->setBouquet(selectedBouquet()); });
    // When the bouquet table reloads but the selection still maps to the same position, the item
    // model is not rebound.
    connect(bouquetModel_, &QAbstractItemModel::modelReset, this, [this] {
        if (selectedBouquet() != itemModel_->bouquet())
            itemModel_->setBouquet(selectedBouquet());
        emit statusTextsChanged();
    });
    connect(itemModel_, &QAbstractItemModel::modelReset, this, &BouquetPanel::statusTextsChanged);
    connect(itemView_, &DragListView::dropped, this, &BouquetPanel::dropOnItems);
    connect(bouquetView_, &DragListView::dropped, this,
            [this](const QObject *source, const QMimeData *, int hit) { dropOnBouquets(source, hit); });
    // A double-click removes the one item clicked, after the same confirmation as a delete.
    connect(itemView_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { removeItemAt(index.row()); });
    connect(upButton_, &QAbstractButton::clicked, this, &BouquetPanel::moveBouquetUp);
    connect(downButton_, &QAbstractButton::clicked, this, &BouquetPanel::moveBouquetDown);
    connect(updateButton_, &QAbstractButton::clicked, this, &BouquetPanel::updateItems);

    // A new set comes up with its first bouquet chosen; a name asked for
    // the set before is not wanted any more.
    subscription_ = document_.subscribe([this](const Change &change) {
        // Dismissing the dialog first means a callback that captured a position in the old set
        // cannot run against the new one.
        if (change.has(Change::WholeSet)) {
            nameDialog_->dismiss();
            selectBouquet(bouquetModel_->positionOf(0));
            emit setLoaded();
        }
    });
}

// Until this runs, drops from the service list are refused and insertBouquet and pasteBouquet do
// nothing, because both return while serviceModel_ is null or has no rows.
void BouquetPanel::setServiceList(QTableView *view, ServiceTableModel *model)
{
    serviceView_ = view;
    serviceModel_ = model;
    itemView_->setDropSources({view, itemView_});
}

QTableView *BouquetPanel::bouquetView()
{
    return bouquetView_;
}

QTableView *BouquetPanel::itemView()
{
    return itemView_;
}

std::vector<std::string> BouquetPanel::satNames() const
{
    const auto *set = document_.set();
    // With no set loaded the names are empty rather than an error.
    return set ? set->satelliteNames() : std::vector<std::string>{};
}

int BouquetPanel::selectedBouquetRow() const
{
    const auto rows = bouquetView_->selectionModel()->selectedRows();
    // -1 means no row is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

int BouquetPanel::selectedBouquet() const
{
    // Callers treat any negative result as meaning no bouquet.
    return bouquetModel_->positionOf(selectedBouquetRow());
}

QString BouquetPanel::bouquetNameAt(int row) const
{
    // The name is the display text of column 0.
    return bouquetModel_->index(row, 0).data().toString();
}

void BouquetPanel::selectBouquetRow(int row)
{
    // Out of range, the items are set to -1 directly rather than through positionOf, so they show
    // no bouquet.
    if (row < 0 || row >= bouquetModel_->rowCount()) {
        bouquetView_->selectionModel()->clearSelection();
        itemModel_->setBouquet(-1);
        return;
    }
    const auto index = bouquetModel_->index(row, 0);
    // When the selection changes, this fires selectionChanged, and that rebinds the items; the
    // check below covers the case where no signal fires because the row was already selected.
    bouquetView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                               | QItemSelectionModel::Rows);
    bouquetView_->scrollTo(index);
    const int position = bouquetModel_->positionOf(row);
    if (itemModel_->bouquet() != position)
        itemModel_->setBouquet(position);
}

void BouquetPanel::selectBouquet(int position)
{
    // A negative position becomes row -1, which clears the selection.
    selectBouquetRow(position >= 0 ? bouquetModel_->rowOf(static_cast<std::size_t>(position)) : -1);
}

QStringList BouquetPanel::statusTexts() const
{
    return {QStringLiteral("Items in Bouquet : %1").arg(itemModel_->rowCount()),
            QStringLiteral("Bouquets : %1").arg(bouquetModel_->rowCount())};
}

void BouquetPanel::removeBouquet()
{
    const int row = selectedBouquetRow();
    if (row < 0)
        return;
    const int position = bouquetModel_->positionOf(row);
    if (!prompter_.confirm(this, QStringLiteral("Confirm"),
                           QStringLiteral("Are you sure you want to delete Bouquet : ") + bouquetNameAt(row)
                               + QStringLiteral(" ?\r\n\r\n")))
        return;
    // An empty change means the edit did nothing, so the selection stays as it was.
    if (runner_.run(edits::removeBouquet(position)).change.empty())
        return;
    // The row that took its place, or the new last one.
    selectBouquetRow(std::min(row, bouquetModel_->rowCount() - 1));
    bouquetView_->setFocus();
}

void BouquetPanel::insertBouquet()
{
    const int position = selectedBouquet();
    if (position < 0)
        return;
    // The position is taken when the dialog opens, so the name goes in at the bouquet that was
    // selected then, whatever is selected when the name is given.
    nameDialog_->ask(bouquetNameAt(selectedBouquetRow()), [this, position](const QString &name) {
        // A new bouquet needs services to choose from.
        if (!serviceModel_ || serviceModel_->rowCount() == 0)
            return;
        const auto bytes = nameBytes(name);
        if (runner_.run(edits::insertBouquet(position, bytes)).change.empty())
            return;
        // The new bouquet now holds the position the old one had, so selecting that position shows
        // the new bouquet.
        selectBouquet(position);
        bouquetView_->setFocus();
    });
}

void BouquetPanel::addBouquet()
{
    const auto *set = document_.set();
    // Unlike insert, adding needs no selected bouquet: with none selected, the dialog opens with
    // an empty name.
    if (!set || set->services.rows().empty())
        return;
    const int row = selectedBouquetRow();
    nameDialog_->ask(row < 0 ? QString() : bouquetNameAt(row), [this](const QString &name) {
        const auto bytes = nameBytes(name);
        const auto result = runner_.run(edits::appendBouquet(bytes));
        if (result.change.empty())
            return;
        // The change reports the position the appended bouquet took.
        selectBouquet(result.change.bouquet);
        bouquetView_->setFocus();
    });
}

void BouquetPanel::renameBouquet()
{
    const int position = selectedBouquet();
    if (position < 0)
        return;
    nameDialog_->ask(bouquetNameAt(selectedBouquetRow()), [this, position](const QString &name) {
        const auto bytes = nameBytes(name);
        if (runner_.run(edits::renameBouquet(position, bytes)).change.empty())
            return;
        // A rename keeps the position, but the view row may differ after the reload, so the
        // bouquet is selected again by position.
        selectBouquet(position);
    });
}

void BouquetPanel::copyBouquet()
{
    const int position = selectedBouquet();
    const auto *set = document_.set();
    if (position < 0 || !set)
        return;
    // The clipboard holds the bouquet copied out of allCh with its satellite names, ready for
    // pasteBouquet.
    clipboards_.bouquet = lists::copyBouquet(set->allCh, position, satNames());
}

void BouquetPanel::cutBouquet()
{
    // The copy happens first, so the clipboard already holds the bouquet when removal asks for
    // confirmation; if the removal is declined, the copy stays on the clipboard.
    copyBouquet();
    removeBouquet();
}

void BouquetPanel::pasteBouquet()
{
    const auto *set = document_.set();
    if (clipboards_.bouquet.empty() || !set || !serviceModel_ || serviceModel_->rowCount() == 0)
        return;
    // With no rows the paste goes to position 0; with rows but none selected, it is abandoned.
    const bool none = bouquetModel_->rowCount() == 0;
    const int before = none ? 0 : selectedBouquet();
    if (before < 0)
        return;
    // The pasted bouquet takes the position it was pasted before, or 0 when the table held no
    // bouquets, and that is what gets selected afterwards.
    const int at = lists::bouquetCount(set->allCh) == 0 ? 0 : before;
    if (runner_.run(edits::pasteBouquet(before, clipboards_.bouquet)).change.empty())
        return;
    selectBouquet(at);
    bouquetView_->setFocus();
}

void BouquetPanel::moveBouquetUp()
{
    const int row = selectedBouquetRow();
    // Row 0 is already at the top.
    if (row <= 0)
        return;
    const int from = bouquetModel_->positionOf(row);
    const int to = bouquetModel_->positionOf(row - 1);
    // The two adjacent rows swap table positions, and the moved bouquet is then found at the
    // position `to`.
    if (!runner_.run(edits::exchangeBouquets(from, to)).change.empty())
        selectBouquet(to);
}

void BouquetPanel::moveBouquetDown()
{
    const int row = selectedBouquetRow();
    // The last row cannot move further down.
    if (row < 0 || row + 1 >= bouquetModel_->rowCount())
        return;
    const int from = bouquetModel_->positionOf(row);
    const int to = bouquetModel_->positionOf(row + 1);
    if (!runner_.run(edits::exchangeBouquets(from, to)).change.empty())
        selectBouquet(to);
}

void BouquetPanel::updateItems()
{
    const int position = selectedBouquet();
    if (position < 0)
        return;
    // The selected bouquet's items are rewritten against the current satellite names.
    runner_.run(edits::rewriteBouquetItems(position, satNames()));
}

void BouquetPanel::dropOnBouquets(const QObject *source, int hit)
{
    // The dragged bouquet is the selected one; a drop from any other view, or onto its own row, is
    // ignored.
    const int dragged = selectedBouquetRow();
    if (source != bouquetView_ || dragged < 0 || hit == dragged)
        return;
    const auto *set = document_.set();
    if (!set)
        return;
    // The dragged bouquet comes to stand directly before the one it is
    // dropped on; below the last row it goes to the end.
    const int from = bouquetModel_->positionOf(dragged);
    const auto place = lists::bouquetDropPlace(static_cast<int>(lists::bouquetCount(set->allCh)), from,
                                               hit < 0 ? -1 : bouquetModel_->positionOf(hit));
    // An empty result means the drop leaves the order unchanged.
    if (!place)
        return;
    const int to = *place;
    if (!prompter_.confirm(this, QStringLiteral("Confirm"),
                           QStringLiteral("Are you sure you want to move Bouquet : ") + bouquetNameAt(dragged)
                               + QStringLiteral(" ?\r\n\r\n"))) {
        // The drop row, as it would stand with the dragged one taken out.
        selectBouquetRow(hit < 0 ? bouquetModel_->rowCount() - 1 : dragged > hit ? hit : hit - 1);
        bouquetView_->setFocus();
        return;
    }
    // A bouquet dropped on the one after it comes back to its own place.
    if (to == from || !runner_.run(edits::moveBouquet(from, to)).change.empty())
        selectBouquet(to);
    bouquetView_->setFocus();
}

void BouquetPanel::dropOnItems(const QObject *source, const QMimeData *mime, int hit)
{
    const auto *set = document_.set();
    if (!set)
        return;
    // Items cannot be dropped until there is at least one bouquet.
    if (bouquetModel_->rowCount() == 0) {
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          QString::fromLatin1(lists::kNoBouquet));
        return;
    }
    const int position = selectedBouquet();
    if (position < 0)
        return;
    const auto sats = satNames();
    lists::ListOutcome outcome;
    // -2 means nothing is to be selected; an edit that wants a row selected writes its row here.
    outcome.select = -2;
    if (source == itemView_) {
        // A drag inside the items moves the selected rows; the current row is the one the drag was
        // started from.
        const auto selected = itemView_->selectedRowNumbers();
        const int dragRow = itemView_->currentIndex().row();
        runner_.run(edits::moveBouquetItems(position, selected, dragRow, hit, sats, &outcome));
    } else if (serviceView_ && source == serviceView_ && mime) {
        // The services the drag carries, by their numbers in the service list.
        std::vector<lists::RefItem> rows;
        const auto &services = set->services;
        // Each line holds the 1-based number of a service row; for "3\n7\nx" rows 2 and 6 of
        // services.rows() are taken, and lines that do not parse or fall out of range are skipped.
        for (const auto &line : mime->data(QString::fromLatin1(ServiceTableModel::kMimeType)).split('\n')) {
            bool ok = false;
            const auto rowNumber = line.toULongLong(&ok);
            if (ok && rowNumber >= 1 && rowNumber <= services.rows().size()) {
                const auto &row = services.rows()[rowNumber - 1];
                rows.push_back(lists::refItemOf(row, services.satelliteName(row)));
            }
        }
        if (rows.empty())
            return;
        runner_.run(edits::addToBouquet(position, hit, std::move(rows), sats, &outcome));
        // full means the bouquet reached its item limit while adding.
        if (outcome.full)
            prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                              QString::fromLatin1(lists::kMaxItems));
    }
    // Drops from any other source leave select at -2, so the selection is not touched.
    if (outcome.select != -2)
        itemView_->selectOnly(outcome.select);
}

void BouquetPanel::copyItems()
{
    // The clipboard is emptied first, so a copy with no set or no bouquet leaves it empty.
    clipboards_.items.clear();
    const auto *set = document_.set();
    const int position = selectedBouquet();
    if (!set || position < 0)
        return;
    const auto items = lists::bouquetItemRows(set->allCh, position, satNames());
    // Selected rows beyond the built item list are skipped.
    for (int r : itemView_->selectedRowNumbers())
        if (static_cast<std::size_t>(r) < items.size())
            clipboards_.items.push_back(items[static_cast<std::size_t>(r)]);
}

void BouquetPanel::deleteItems()
{
    const int position = selectedBouquet();
    const auto rows = itemView_->selectedRowNumbers();
    // Nothing is asked when there is nothing to delete.
    if (position < 0 || itemModel_->rowCount() == 0 || rows.empty())
        return;
    if (!prompter_.confirm(this, QStringLiteral("Confirm"),
                           QStringLiteral("Are you sure you want to delete %1 services from this bouquet ?\r\n\r\n")
                               .arg(rows.size())))
        return;
    // All selected rows go in one edit under the selected bouquet's position.
    runner_.run(edits::removeBouquetItems(position, rows, satNames()));
}

void BouquetPanel::cutItems()
{
    copyItems();
    deleteItems();
}

void BouquetPanel::pasteItems()
{
    const int position = selectedBouquet();
    if (clipboards_.items.empty() || position < 0)
        return;
    // The pasted items go in before the chosen row of the item list.
    const int before = itemView_->chosenRow();
    lists::ListOutcome outcome;
    runner_.run(edits::addToBouquet(position, before, clipboards_.items, satNames(), &outcome));
    if (outcome.full)
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          QString::fromLatin1(lists::kMaxItems));
}

void BouquetPanel::removeItemAt(int row)
{
    const int position = selectedBouquet();
    // Rows outside the item list are ignored without asking.
    if (position < 0 || row < 0 || row >= itemModel_->rowCount())
        return;
    if (!prompter_.confirm(this, QStringLiteral("Confirm"),
                           QStringLiteral("Are you sure you want to delete 1 services from this bouquet ?\r\n\r\n")))
        return;
    runner_.run(edits::removeBouquetItems(position, {row}, satNames()));
}

void BouquetPanel::locateItem()
{
    // No chosen row, or no reference there, emits nothing.
    if (const auto *ref = itemModel_->refAt(itemView_->chosenRow()))
        emit locateRequested(ref->flag);
}

bool BouquetPanel::bouquetKey(int key, Qt::KeyboardModifiers m)
{
    // Returns true when the key ran a command, which tells the event filter to swallow the
    // release.
    const bool shift = m & Qt::ShiftModifier;
    const bool ctrl = m & Qt::ControlModifier;
    if (shift && key == Qt::Key_Delete)
        removeBouquet();
    else if (shift && key == Qt::Key_Insert)
        insertBouquet();
    else if (ctrl && key == Qt::Key_R)
        renameBouquet();
    else if (ctrl && key == Qt::Key_X)
        cutBouquet();
    else if (ctrl && key == Qt::Key_C)
        copyBouquet();
    else if (ctrl && key == Qt::Key_V)
        pasteBouquet();
    else
        return false;
    return true;
}

bool BouquetPanel::itemKey(int key, Qt::KeyboardModifiers m)
{
    const bool ctrl = m & Qt::ControlModifier;
    // Delete is checked without looking at the modifiers, so Shift+Delete on the items deletes
    // items too.
    if (key == Qt::Key_Delete)
        deleteItems();
    else if (ctrl && key == Qt::Key_X)
        cutItems();
    else if (ctrl && key == Qt::Key_C)
        copyItems();
    else if (ctrl && key == Qt::Key_V)
        pasteItems();
    else if (ctrl && key == Qt::Key_L)
        locateItem();
    else
        return false;
    return true;
}

void BouquetPanel::showItemTip(const QPoint &pos)
{
    // The shared tip gets the item list and a function that builds the text for a row.
    tip_.follow(itemView_, pos, QStringLiteral("User Bouquet details"),
                [this](int row) { return nameText(itemModel_->tip(row)); });
}

bool BouquetPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == itemView_->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            showItemTip(static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (event->type() == QEvent::Leave) {
            // Leaving the viewport lets the shared tip react to the pointer going away.
            tip_.leave(itemView_->viewport());
        }
    } else if ((watched == itemView_ || watched == bouquetView_)
               && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // The commands run when their key is released; the press of a key
        // that has a command goes no further (the list would copy its text).
        auto *key = static_cast<QKeyEvent *>(event);
        const bool items = watched == itemView_;
        if (event->type() == QEvent::KeyPress) {
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            // Only the presses of Delete and Ctrl+C, Ctrl+X and Ctrl+V are swallowed; the others,
            // such as Shift+Insert, Ctrl+R and Ctrl+L, pass on to the list and still run their
            // command on release.
            const bool ours = key->key() == Qt::Key_Delete
                           || (ctrl && (key->key() == Qt::Key_C || key->key() == Qt::Key_X || key->key() == Qt::Key_V));
            return ours;
        }
        // Releases that come from auto-repeat are ignored, so holding a key down runs its command
        // only once.
        if (!key->isAutoRepeat())
            return items ? itemKey(key->key(), key->modifiers()) : bouquetKey(key->key(), key->modifiers());
    }
    // Events the panel does not handle go on to the base class.
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrovan
