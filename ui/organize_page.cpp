/*
 * Builds the "Organize List" page and keeps its service table in step with a loaded ServiceList.
 * showServices hands the list to a ServiceTableModel and refills the satellite choices, and then
 * the filter slots replace the model's rows with the list's filter results; `loading_` stops the
 * combo signals from filtering while a refill is still under way. An event filter on the table's
 * viewport shows the hover channel tip and the right-click menu. On the right are four inner tabs
 * of paired group lists. The status texts count the rows in the service model and in the models of
 * those group lists.
 */
#include "organize_page.h"

#include "core/names.h"
#include "ui/balloon_tip.h"
#include "ui/busy_bar.h"
#include "ui/image_button.h"
#include "ui/list_look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kestrovan {

namespace {

// Decodes a stored name's bytes through decodeName into UTF-16 text for display.
QString fromName(const std::string &bytes)
{
    return QString::fromStdU16String(decodeName(bytes));
}

// Makes the bold, centred, framed heading shown above each inner-tab list; the object name lets it
// be told apart from the others.
QLabel *caption(const QString &text, const char *objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

// Order matters here: the model exists before the table takes it, and listTabs_ exists before
// buildInnerTabs adds pages to it. The signals are connected before the combos are filled, so
// filling them at the end already runs the filter, which empties the rows while no list is loaded.
OrganizeListPage::OrganizeListPage(QWidget *parent) : QWidget(parent)
{
    model_ = new ServiceTableModel(this);

    search_ = new QLineEdit;
    search_->setObjectName("Text18");
    search_->setToolTip("Enter (part of) ServiceName to Filter");
    search_->setClearButtonEnabled(true);
    typeFilter_ = new QComboBox;
    typeFilter_->setObjectName("Combo16");
    satelliteFilter_ = new QComboBox;
    satelliteFilter_->setObjectName("Combo15");
    satelliteFilter_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    satelliteFilter_->setMinimumContentsLength(10);
    search_->setMinimumWidth(120);
    onlyHd_ = new QCheckBox("Only HD");
    onlyHd_->setObjectName("Check4");

    serviceList_ = new QTableView;
    serviceList_->setObjectName("ListView1");
    serviceList_->setModel(model_);
    styleReportList(serviceList_);
    serviceList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    serviceList_->setDragEnabled(true);
    serviceList_->setDragDropMode(QAbstractItemView::DragOnly);
    serviceList_->horizontalHeader()->setSectionsClickable(true);
    // Every column first gets a width of 62, and then the named columns get their own widths.
    for (int c = 0; c < kServiceColumnCount; ++c)
        serviceList_->setColumnWidth(c, 62);
    serviceList_->setColumnWidth(int(ServiceColumn::Service), 170);
    serviceList_->setColumnWidth(int(ServiceColumn::Provider), 110);
    serviceList_->setColumnWidth(int(ServiceColumn::Type), 48);
    serviceList_->setColumnWidth(int(ServiceColumn::Satellite), 120);
    serviceList_->setColumnWidth(int(ServiceColumn::Frequency), 72);
    serviceList_->setColumnWidth(int(ServiceColumn::Pol), 36);
    serviceList_->setColumnWidth(int(ServiceColumn::FLAG), 84);
    // Without mouse tracking, MouseMove only arrives while a button is held, and the hover tip
    // would not follow the pointer.
    serviceList_->viewport()->setMouseTracking(true);
    // The filter goes on the viewport because a table view's mouse events are delivered there, not
    // to the view itself.
    serviceList_->viewport()->installEventFilter(this);

    serviceMenu_ = new QMenu(this);
    serviceMenu_->setObjectName("D3");
    // Each action gets an object name as well as its text.
    auto menuItem = [this](const char *name, const char *text) {
        serviceMenu_->addAction(QString::fromLatin1(text))->setObjectName(QString::fromLatin1(name));
    };
    menuItem("D3_1", "LOCK");
    menuItem("D3_2", "UnLOCK");
    serviceMenu_->addSeparator();
    menuItem("D3_3", "Insert HD Flag");
    menuItem("D3_4", "Remove HD Flag");
    serviceMenu_->addSeparator();
    menuItem("D3_0", "Edit");

    listTip_ = new BalloonTip(this);
    listTip_->setBalloon(true);
    listTip_->setIcon(BalloonTip::Icon::Information);

    listTabs_ = new QTabWidget;
    listTabs_->setObjectName("SSTab3");
    buildInnerTabs();

    profileCombo_ = new QComboBox;
    profileCombo_->setObjectName("Combo17");
    profileCombo_->setMinimumContentsLength(14);
    openFilesButton_ = new ImageButton("Open Files");
    openFilesButton_->setObjectName("Button31");
    saveFilesButton_ = new ImageButton("Save Files");
    saveFilesButton_->setObjectName("Button32");
    receiveButton_ = new ImageButton("Receive from AZBox");
    receiveButton_->setObjectName("Button16");
    sendButton_ = new ImageButton("Send to AZBox");
    sendButton_->setObjectName("Button24");
    uploadBusyBar_ = new BusyBar;
    uploadBusyBar_->setObjectName("VistaProgress2");

    auto *filters = new QHBoxLayout;
    filters->addWidget(search_, 3);
    filters->addWidget(typeFilter_, 1);
    filters->addWidget(satelliteFilter_, 2);
    filters->addWidget(onlyHd_);
    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(openFilesButton_);
    fileButtons->addWidget(saveFilesButton_);
    fileButtons->addStretch();
    auto *left = new QVBoxLayout;
    left->addLayout(filters);
    left->addWidget(serviceList_, 1);
    left->addLayout(fileButtons);

    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(profileCombo_);
    linkRow->addWidget(uploadBusyBar_, 1);
    linkRow->addWidget(receiveButton_);
    linkRow->addWidget(sendButton_);
    auto *right = new QVBoxLayout;
    right->addWidget(listTabs_, 1);
    right->addLayout(linkRow);

    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->addLayout(left, 51);
    page->addSpacing(8);
    page->addLayout(right, 49);

    // The model flips the sort of the clicked column and returns the new order, and the header
    // indicator is set to match; each filter hides the indicator again because its rows arrive
    // unsorted.
    connect(serviceList_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const auto order = model_->toggleSort(column);
        serviceList_->horizontalHeader()->setSortIndicatorShown(true);
        serviceList_->horizontalHeader()->setSortIndicator(column, order);
    });
    connect(satelliteFilter_, &QComboBox::currentIndexChanged, this, [this] { applySatelliteAndTypeFilter(); });
    connect(typeFilter_, &QComboBox::currentIndexChanged, this, [this] { applySatelliteAndTypeFilter(); });
    // A cleared "Only HD" goes back to the satellite and type choice.
    connect(onlyHd_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            applyHdFilter();
        else
            applySatelliteAndTypeFilter();
    });
    // Typing only moves the selection to the first match; it does not filter the rows.
    connect(search_, &QLineEdit::textChanged, this, &OrganizeListPage::findByName);
    connect(listTabs_, &QTabWidget::currentChanged, this, [this] { emit statusTextsChanged(tabStatusTexts()); });

    // Adding the first item moves each combo from index -1 to 0 and fires currentIndexChanged;
    // with no list loaded, this leaves the model empty.
    typeFilter_->addItems({kAllTypes, "TV", "Radio"});
    satelliteFilter_->addItem(kAllSatellites);
    // The page starts on the second tab, "FAV.".
    listTabs_->setCurrentIndex(1);
}

// The group list starts with no model; rowsOf counts such a list as 0 rows.
QTableView *OrganizeListPage::makeGroupList(const char *objectName)
{
    auto *view = new QTableView;
    view->setObjectName(QString::fromLatin1(objectName));
    styleReportList(view);
    return view;
}

void OrganizeListPage::buildInnerTabs()
{
    bouquetItemList_ = makeGroupList("ListView2");
    bouquetList_ = makeGroupList("ListView5");
    tvOrderList_ = makeGroupList("ListView8");
    radioOrderList_ = makeGroupList("ListView9");
    genreMemberList_ = makeGroupList("ListView10");
    genreList_ = makeGroupList("ListView11");
    countryMemberList_ = makeGroupList("ListView12");
    countryList_ = makeGroupList("ListView13");

    struct Tab {
        const char *caption;
        QTableView *first;
        const char *firstCaption, *firstName;
        QTableView *second;
        const char *secondCaption, *secondName;
    };
    // The order of these entries fixes the tab indexes that tabStatusTexts switches on: 0 All Ch.,
    // 1 FAV., 2 Genre, 3 Country.
    const Tab tabs[] = {
        {"All Ch.     ", tvOrderList_, "All Channel TV", "Text21(11)", radioOrderList_, "All Channel Radio", "Text21(12)"},
        {"FAV.      ", bouquetItemList_, "User Bouquet details", "Text21(9)", bouquetList_, "Bouquets", "Text21(10)"},
        {"Genre     ", genreMemberList_, "Genre details", "Text21(7)", genreList_, "Genre", "Text21(8)"},
        {"Country   ", countryMemberList_, "Country details", "Text21(0)", countryList_, "Country", "Text21(1)"},
    };
    for (const auto &t : tabs) {
        auto *page = new QWidget;
        auto *grid = new QHBoxLayout(page);
        grid->setContentsMargins(4, 4, 4, 4);
        auto *a = new QVBoxLayout;
        a->addWidget(caption(QString::fromLatin1(t.firstCaption), t.firstName));
        a->addWidget(t.first, 1);
        auto *b = new QVBoxLayout;
        b->addWidget(caption(QString::fromLatin1(t.secondCaption), t.secondName));
        b->addWidget(t.second, 1);
        // The left list of each pair takes 55 parts of the width and the right list 45.
        grid->addLayout(a, 55);
        grid->addLayout(b, 45);
        listTabs_->addTab(page, QString::fromLatin1(t.caption));
    }
}

void OrganizeListPage::showServices(const ServiceList *list)
{
    // While `loading_` is set, the clear, addItem and setCurrentIndex calls below cannot filter
    // against a half-filled combo; a single filter then runs at the end.
    loading_ = true;
    list_ = list;
    // Resetting the tip row to 0 and detaching the tip keeps a tip built for the old list from
    // staying up; the next hover builds a fresh one.
    listTipRow_ = 0;
    listTip_->detach();
    model_->setList(list);
    serviceList_->horizontalHeader()->setSortIndicatorShown(false);
    satelliteFilter_->clear();
    if (list)
        for (const auto &name : list->satelliteChoices())
            satelliteFilter_->addItem(fromName(name));
    else
        satelliteFilter_->addItem(kAllSatellites);
    // Both choices go back to their first entry. The satellite entries come from the list itself.
    satelliteFilter_->setCurrentIndex(0);
    typeFilter_->setCurrentIndex(0);
    loading_ = false;
    applySatelliteAndTypeFilter();
}

void OrganizeListPage::applySatelliteAndTypeFilter()
{
    if (loading_)
        return;
    if (!list_) {
        model_->setRows({});
        return;
    }
    // The displayed satellite text is encoded back to stored bytes, so it compares with the list's
    // own names.
    const auto sat = encodeName(satelliteFilter_->currentText().toStdU16String());
    const auto type = typeFilter_->currentText().toStdString();
    serviceList_->horizontalHeader()->setSortIndicatorShown(false);
    model_->setRows(list_->filter(sat, type));
}

void OrganizeListPage::applyHdFilter()
{
    // Unlike the other filter, this one ignores the satellite and type choices.
    if (loading_ || !list_)
        return;
    serviceList_->horizontalHeader()->setSortIndicatorShown(false);
    model_->setRows(list_->filterHd());
}

void OrganizeListPage::findByName(const QString &prefix)
{
    if (model_->rowCount() == 0 || prefix.isEmpty())
        return;
    // The scan is linear and follows the model's current row order, so after a sort the first
    // match can change. For example, "bb" selects "BBC One" if that is the first name,
    // case-insensitively, that starts with it. With no match, or an empty prefix, the selection
    // stays as it was.
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (model_->text(r, ServiceColumn::Service).startsWith(prefix, Qt::CaseInsensitive)) {
            const auto index = model_->index(r, 0);
            serviceList_->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            serviceList_->scrollTo(index);
            return;
        }
    }
}

void OrganizeListPage::showChannelTip(const QPoint &pos)
{
    if (model_->rowCount() == 0)
        return;
    // indexAt gives row -1 outside the rows, so the +1 makes 0 mean "no row" and 1 the first row.
    // Hovering the fifth row gives 5; moving within that row returns at the next check without
    // rebuilding; moving below the last row gives 0 and detaches the tip.
    const int row = serviceList_->indexAt(pos).row() + 1;
    if (row == listTipRow_)
        return;
    listTipRow_ = row;
    if (row == 0) {
        listTip_->detach();
        return;
    }
    listTip_->setTitle("Channel Info");
    // The info text is built from the service behind the visible row, so it stays correct under
    // sorting and filtering.
    listTip_->setTipText(QString::fromStdU16String(decodeName(channelInfoText(*model_->rowAt(row - 1)))));
    listTip_->attach(serviceList_->viewport());
}

bool OrganizeListPage::eventFilter(QObject *watched, QEvent *event)
{
    // The menu opens on release of the right button, at the pointer's screen position.
    if (watched == serviceList_->viewport()) {
        if (event->type() == QEvent::MouseMove)
            showChannelTip(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseButtonRelease
                 && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            serviceMenu_->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    }
    // Events are always passed on, so the table still handles its own clicks, selection and drags.
    return QWidget::eventFilter(watched, event);
}

int OrganizeListPage::rowsOf(const QTableView *view) const
{
    return view->model() ? view->model()->rowCount() : 0;
}

QStringList OrganizeListPage::pageStatusTexts() const
{
    return {QStringLiteral("Total Services : %1").arg(model_->rowCount()),
            QStringLiteral("Items in Bouquet : %1").arg(rowsOf(bouquetItemList_)),
            QStringLiteral("Bouquets : %1").arg(rowsOf(bouquetList_))};
}

// Index 1, the "FAV." tab, falls to the default case and shows the same bouquet counts as the page
// texts.
QStringList OrganizeListPage::tabStatusTexts() const
{
    const QString total = QStringLiteral("Total Services : %1").arg(model_->rowCount());
    switch (listTabs_->currentIndex()) {
    case 0:
        return {total, QStringLiteral("TV Services : %1").arg(rowsOf(tvOrderList_)),
                QStringLiteral("Radio Services : %1").arg(rowsOf(radioOrderList_))};
    case 2:
        return {total, QStringLiteral("Items in Genre : %1").arg(rowsOf(genreMemberList_)),
                QStringLiteral("Genre : %1").arg(rowsOf(genreList_))};
    case 3:
        return {total, QStringLiteral("Items in Country : %1").arg(rowsOf(countryMemberList_)),
                QStringLiteral("Country : %1").arg(rowsOf(countryList_))};
    default:
        return pageStatusTexts();
    }
}

// The first four lists always take the colour; the other five take it only when `allLists` is set.
void OrganizeListPage::setListTextColor(const QColor &color, bool allLists)
{
    QTableView *four[] = {serviceList_, bouquetItemList_, bouquetList_, tvOrderList_};
    QTableView *five[] = {radioOrderList_, genreMemberList_, genreList_, countryMemberList_, countryList_};
    for (auto *v : four)
        setListTextColour(v, color);
    if (allLists)
        for (auto *v : five)
            setListTextColour(v, color);
}

} // namespace kestrovan
