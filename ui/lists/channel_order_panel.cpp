/*
 * Shows the all-TV order and the all-radio order side by side, each through its own reference
 * model over the shared document. A drop within a list runs an order edit through runner_ and then
 * selects the row the edit reports. Each list's popup emits the key of its chosen entry so that
 * the service list can locate it, and either model's reset refreshes the status counts.
 */
#include "ui/lists/channel_order_panel.h"

#include "lists/ref_edit.h"
#include "ui/control_ids.h"
#include "ui/lists/drag_list_view.h"
#include "ui/controls/list_look.h"
#include "ui/controls/list_menu.h"
#include "ui/prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>


namespace kestrovan {

using lists::RefListModel;

ChannelOrderPanel::ChannelOrderPanel(Document &document, Prompter &prompter, QWidget *parent)
    : QWidget(parent), document_(document), runner_(document, prompter, this)
{
    // The two models differ only in which order list of the document they show.
    tvModel_ = new RefListModel(document_, RefListModel::Source::TvOrder, this);
    radioModel_ = new RefListModel(document_, RefListModel::Source::RadioOrder, this);
    tvView_ = new DragListView;
    setUpReportList(tvView_, ids::tvOrderList, tvModel_, lists::kRefVisibleColumns, lists::kKeyRole, &document_);
    radioView_ = new DragListView;
    setUpReportList(radioView_, ids::radioOrderList, radioModel_, lists::kRefVisibleColumns, lists::kKeyRole,
                    &document_);

    tvMenu_ = makeListMenu(ids::tvOrderMenu, this);
    connect(addMenuItem(tvMenu_, ids::tvLocateAction, QStringLiteral("Locate In Service List")), &QAction::triggered,
            this, [this] { locate(tvView_); });
    radioMenu_ = makeListMenu(ids::radioOrderMenu, this);
    connect(addMenuItem(radioMenu_, ids::radioLocateAction, QStringLiteral("Locate In Service List")),
            &QAction::triggered, this, [this] { locate(radioView_); });

    // Both lists get the same column widths and the same drop handling; the captured view tells
    // reorder which list to edit.
    for (auto *view : {tvView_, radioView_}) {
        view->setColumnWidth(int(lists::RefColumn::Service), 130);
        view->setColumnWidth(int(lists::RefColumn::Tuner), 34);
        // Each order takes only its own rows.
        view->setDropSources({view});
        connect(view, &DragListView::dropped, this,
                [this, view](const QObject *, const QMimeData *, int hit) { reorder(view, hit); });
    }
    popUpOnRightRelease(tvView_, tvMenu_);
    popUpOnRightRelease(radioView_, radioMenu_);

    sizeReferenceColumns(tvView_);
    sizeReferenceColumns(radioView_);
    auto *tv = new QVBoxLayout;
    tv->addWidget(listCaption(QStringLiteral("All Channel TV"), ids::caption(11)));
    tv->addWidget(tvView_, 1);
    auto *radio = new QVBoxLayout;
    radio->addWidget(listCaption(QStringLiteral("All Channel Radio"), ids::caption(12)));
    radio->addWidget(radioView_, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(tv, 55);
    layout->addLayout(radio, 45);

    // Each reload of either list changes its count, so the status texts are requested again.
    for (auto *model : {tvModel_, radioModel_})
        connect(model, &QAbstractItemModel::modelReset, this, &ChannelOrderPanel::statusTextsChanged);
}

QTableView *ChannelOrderPanel::tvView()
{
    return tvView_;
}

QTableView *ChannelOrderPanel::radioView()
{
    return radioView_;
}

QStringList ChannelOrderPanel::statusTexts() const
{
    return {QStringLiteral("TV Services : %1").arg(tvModel_->rowCount()),
            QStringLiteral("Radio Services : %1").arg(radioModel_->rowCount())};
}

void ChannelOrderPanel::reorder(DragListView *view, int hit)
{
    const auto *set = document_.set();
    if (!set)
        return;
    // The edit applies to the list of the view the drop landed in.
    const auto list = view == tvView_ ? lists::OrderList::Tv : lists::OrderList::Radio;
    const int dragRow = view->currentIndex().row();
    lists::ListOutcome outcome;
    // -2 means there is no row to select; the edit overwrites it when it wants one selected.
    outcome.select = -2;
    runner_.run(
        edits::reorderOrderList(list, view->selectedRowNumbers(), dragRow, hit, set->satelliteNames(), &outcome));
    // Only the last moved row stays selected.
    if (outcome.select != -2)
        view->selectOnly(outcome.select);
}

void ChannelOrderPanel::locate(DragListView *view)
{
    // The view's model is always one of the two RefListModels set in the constructor, so the cast
    // holds; a missing reference at the chosen row emits nothing.
    const auto *model = static_cast<RefListModel *>(view->model());
    if (const auto *ref = model->refAt(view->chosenRow()))
        emit locateRequested(ref->flag);
}

} // namespace kestrovan
