/*
 * Builds the service list panel: filter controls above a table bound to a `ServiceTableModel`,
 * with the file buttons below. The visible rows come from one of two sources: the satellite and
 * type choice, or the HD filter over the whole list. Each refill hides the header's sort
 * indicator. A document subscription resets the filters on a new set and refreshes the satellite
 * filter on satellite changes; `loading_` stops filter signals from refiltering while `showNewSet`
 * resets them. Mouse events on the table's viewport drive the "Channel Info" tip and the service
 * popup, whose actions are only created here and exposed through `menuItems()`.
 */
#include "ui/services/service_list_panel.h"

#include "services/service_texts.h"
#include "ui/controls/balloon_tip.h"
#include "ui/control_ids.h"
#include "ui/controls/image_button.h"
#include "ui/controls/list_look.h"
#include "ui/controls/list_tip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrovan {

ServiceListPanel::ServiceListPanel(Document &document, ListTip &tip, QWidget *parent)
    : QWidget(parent), document_(document), tip_(tip)
{
    model_ = new ServiceTableModel(document_, this);

    search_ = new QLineEdit;
    search_->setObjectName(ids::serviceSearch);
    search_->setToolTip(QStringLiteral("Enter (part of) ServiceName to Filter"));
    search_->setPlaceholderText(QStringLiteral("Enter (part of) ServiceName to Filter"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(100);
    typeFilter_ = new QComboBox;
    typeFilter_->setObjectName(ids::typeFilter);
    satelliteFilter_ = new QComboBox;
    satelliteFilter_->setObjectName(ids::satelliteFilter);
    // Sized for about ten characters of content rather than the longest entry, so long satellite
    // names do not widen the filter row.
    satelliteFilter_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    satelliteFilter_->setMinimumContentsLength(10);
    onlyHd_ = new QCheckBox(QStringLiteral("Only HD"));
    onlyHd_->setObjectName(ids::onlyHdCheck);

    view_ = new QTableView;
    view_->setObjectName(ids::serviceList);
    view_->setModel(model_);
    styleReportList(view_);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setDragEnabled(true);
    view_->setDragDropMode(QAbstractItemView::DragOnly);
    view_->horizontalHeader()->setSectionsClickable(true);
    // Every column starts at 62 pixels; the lines below widen or narrow the named ones.
    for (int c = 0; c < kServiceColumnCount; ++c)
        view_->setColumnWidth(c, 62);
    view_->setColumnWidth(int(ServiceColumn::Service), 170);
    view_->setColumnWidth(int(ServiceColumn::Provider), 110);
    view_->setColumnWidth(int(ServiceColumn::Type), 48);
    view_->setColumnWidth(int(ServiceColumn::Satellite), 120);
    view_->setColumnWidth(int(ServiceColumn::Frequency), 72);
    view_->setColumnWidth(int(ServiceColumn::Pol), 36);
    view_->setColumnWidth(int(ServiceColumn::ServiceKey), 84);
    // Mouse tracking makes the viewport report moves with no button pressed, which the tip needs.
    // The event filter routes those moves to `eventFilter`.
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);

    serviceMenu_ = new QMenu(this);
    serviceMenu_->setObjectName(ids::serviceMenu);
    // Actions get object names and are added in menu order. Nothing is connected to them here.
    auto menuItem = [this](QLatin1StringView name, const QString &text) {
        auto *action = serviceMenu_->addAction(text);
        action->setObjectName(name);
        return action;
    };
    menuItems_.lock = menuItem(ids::lockAction, QStringLiteral("LOCK"));
    menuItems_.unlock = menuItem(ids::unlockAction, QStringLiteral("UnLOCK"));
    serviceMenu_->addSeparator();
    menuItems_.insertHdFlag = menuItem(ids::insertHdFlagAction, QStringLiteral("Insert HD Flag"));
    menuItems_.removeHdFlag = menuItem(ids::removeHdFlagAction, QStringLiteral("Remove HD Flag"));
    serviceMenu_->addSeparator();
    menuItems_.edit = menuItem(ids::editServiceAction, QStringLiteral("Edit"));

    openFilesButton_ = new ImageButton(QStringLiteral("Open Files"));
    openFilesButton_->setObjectName(ids::openFilesButton);
    saveFilesButton_ = new ImageButton(QStringLiteral("Save Files"));
    saveFilesButton_->setObjectName(ids::saveFilesButton);

    auto *filters = new QHBoxLayout;
    filters->addWidget(search_, 3);
    filters->addWidget(typeFilter_, 1);
    filters->addWidget(satelliteFilter_, 2);
    filters->addWidget(onlyHd_);
    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(openFilesButton_);
    fileButtons->addWidget(saveFilesButton_);
    fileButtons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(filters);
    layout->addWidget(view_, 1);
    layout->addLayout(fileButtons);

    // The model chooses the order for the clicked column, and the header only mirrors it.
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const auto order = model_->toggleSort(column);
        view_->horizontalHeader()->setSortIndicatorShown(true);
        view_->horizontalHeader()->setSortIndicator(column, order);
    });
    // Changing either choice rebuilds the visible rows from both choices.
    connect(satelliteFilter_, &QComboBox::currentIndexChanged, this, [this] { applySatelliteAndTypeFilter(); });
    connect(typeFilter_, &QComboBox::currentIndexChanged, this, [this] { applySatelliteAndTypeFilter(); });
    // A cleared "Only HD" goes back to the satellite and type choice.
    connect(onlyHd_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            applyHdFilter();
        else
            applySatelliteAndTypeFilter();
    });
    // Typing selects the first visible row whose name starts with the text. It does not change
    // which rows are shown.
    connect(search_, &QLineEdit::textChanged, this, &ServiceListPanel::findByName);
    // Both a layout change and a reset report the new visible count to the owner.
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { emit countChanged(model_->rowCount()); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { emit countChanged(model_->rowCount()); });

    typeFilter_->addItems(typeFilterEntries());
    satelliteFilter_->addItem(allSatellitesChoice());

    // A `WholeSet` change takes precedence; a `Satellites` change alone only refreshes the
    // satellite filter.
    subscription_ = document_.subscribe([this](const Change &change) {
        if (change.has(Change::WholeSet))
            showNewSet();
        else if (change.has(Change::Satellites))
            refillSatelliteFilter();
    });
}

void ServiceListPanel::refillSatelliteFilter()
{
    const auto *list = model_->list();
    // With no list loaded there is nothing to offer.
    if (!list)
        return;
    const QStringList choices = satelliteFilterEntries(*list);
    QStringList shown;
    for (int i = 0; i < satelliteFilter_->count(); ++i)
        shown << satelliteFilter_->itemText(i);
    // Identical entries mean nothing changed, so the choice and the rows are left alone.
    if (choices == shown)
        return;
    // The chosen satellite stays chosen while a satellite still reads so.
    const int chosen = choices.indexOf(satelliteFilter_->currentText());
    {
        // Signals are blocked so that clearing and refilling do not refilter at every intermediate
        // index. A `chosen` of -1, when the old text is gone, falls back to entry 0.
        const QSignalBlocker block(satelliteFilter_);
        satelliteFilter_->clear();
        satelliteFilter_->addItems(choices);
        satelliteFilter_->setCurrentIndex(std::max(chosen, 0));
    }
    // The HD rows do not depend on the satellite choice, so they stay as they are.
    if (onlyHd_->isChecked())
        return;
    // The rows of the choice may be others now; a list that shows the same
    // services keeps its order.
    auto rows = filteredRows(*list, satelliteFilter_->currentText(), typeFilter_->currentText());
    auto visible = model_->rows();
    // Rows are compared as sorted pointer sets, so only a change in membership refilters. The same
    // three rows, already sorted by a column, keep that order.
    std::sort(rows.begin(), rows.end());
    std::sort(visible.begin(), visible.end());
    if (rows != visible)
        applySatelliteAndTypeFilter();
}

void ServiceListPanel::showNewSet()
{
    // `loading_` makes the filter slots return early while the combo boxes are cleared and reset,
    // so the rows are built only once, at the end.
    loading_ = true;
    // The tip may describe a row of the old set.
    hideChannelTip();
    view_->horizontalHeader()->setSortIndicatorShown(false);
    satelliteFilter_->clear();
    // With no list loaded, the filter still offers the all-satellites entry.
    if (const auto *list = model_->list())
        satelliteFilter_->addItems(satelliteFilterEntries(*list));
    else
        satelliteFilter_->addItem(allSatellitesChoice());
    satelliteFilter_->setCurrentIndex(0);
    typeFilter_->setCurrentIndex(0);
    {
        // Blocked so that unchecking does not run its own refilter.
        const QSignalBlocker block(onlyHd_);
        onlyHd_->setChecked(false);
    }
    loading_ = false;
    applySatelliteAndTypeFilter();
}

void ServiceListPanel::applySatelliteAndTypeFilter()
{
    // Skipped while `showNewSet` resets the filters; `showNewSet` calls this once afterwards.
    if (loading_)
        return;
    const auto *list = model_->list();
    // With no list loaded, the table is emptied.
    if (!list) {
        model_->setRows({});
        return;
    }
    view_->horizontalHeader()->setSortIndicatorShown(false);
    model_->setRows(filteredRows(*list, satelliteFilter_->currentText(), typeFilter_->currentText()));
}

void ServiceListPanel::applyHdFilter()
{
    const auto *list = model_->list();
    // Ignored while a new set is being loaded or when no list exists.
    if (loading_ || !list)
        return;
    view_->horizontalHeader()->setSortIndicatorShown(false);
    model_->setRows(list->filterHd());
}

std::vector<const ServiceRow *> ServiceListPanel::selectedServices() const
{
    // The list selects whole rows: walk the selection's ranges rather than
    // asking row by row, which takes long with thousands selected.
    std::vector<char> selected(static_cast<std::size_t>(model_->rowCount()), 0);
    for (const auto &range : view_->selectionModel()->selection())
        for (int r = std::max(range.top(), 0); r <= range.bottom() && r < model_->rowCount(); ++r)
            selected[static_cast<std::size_t>(r)] = 1;
    std::vector<const ServiceRow *> out;
    // Rows are collected in visible order, and rows without a record are skipped.
    for (std::size_t r = 0; r < selected.size(); ++r)
        if (selected[r])
            if (const auto *row = model_->rowAt(static_cast<int>(r)); row && row->hasRecord())
                out.push_back(row);
    return out;
}

QString ServiceListPanel::satelliteChoice() const { return satelliteFilter_->currentText(); }

bool ServiceListPanel::locate(std::uint32_t flag)
{
    // A linear scan of the visible rows; the first row with a record and this flag wins.
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (const auto *row = model_->rowAt(r); row->hasRecord() && row->flag == flag) {
            const auto index = model_->index(r, 0);
            // Replaces the selection with this whole row, makes it current, then scrolls it into
            // view.
            view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);
            view_->scrollTo(index);
            return true;
        }
    }
    return false;
}

bool ServiceListPanel::locateRecord(std::size_t recordOffset)
{
    const auto *list = model_->list();
    // -1 when no list is loaded or when the record's row is filtered out of view.
    const int r = list ? model_->visibleRowOf(list->rowOfRecord(recordOffset)) : -1;
    if (r < 0)
        return false;
    const auto index = model_->index(r, 0);
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(index);
    return true;
}

void ServiceListPanel::findByName(const QString &prefix)
{
    // An empty search or an empty list leaves the selection as it is.
    if (model_->rowCount() == 0 || prefix.isEmpty())
        return;
    for (int r = 0; r < model_->rowCount(); ++r) {
        // A case-insensitive prefix match on the Service column; only the first visible match is
        // used.
        if (model_->text(r, ServiceColumn::Service).startsWith(prefix, Qt::CaseInsensitive)) {
            const auto index = model_->index(r, 0);
            view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);
            view_->scrollTo(index);
            return;
        }
    }
}

void ServiceListPanel::showChannelTip(const QPoint &pos)
{
    // The tip asks this callback for the text of a visible row and builds it from that row's
    // channel info.
    tip_.follow(view_, pos, QStringLiteral("Channel Info"), [this](int row) {
        return channelInfoText(*model_->rowAt(row));
    });
}

void ServiceListPanel::hideChannelTip()
{
    tip_.hide();
}

bool ServiceListPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only viewport events are handled. A move updates the tip, leaving the viewport lets the tip
    // go, and a right-button release opens the popup at the pointer.
    if (watched == view_->viewport()) {
        if (event->type() == QEvent::MouseMove)
            showChannelTip(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            tip_.leave(view_->viewport());
        else if (event->type() == QEvent::MouseButtonRelease
                 && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            serviceMenu_->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    }
    // The base filter returns false, so the view still receives every one of these events as well.
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrovan
