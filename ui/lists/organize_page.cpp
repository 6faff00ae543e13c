/*
 * Builds the page with the service list on the left and, on the right, tabs for channel order,
 * bouquets, genres and countries above a row with a profile combo, a busy bar and the receive and
 * send buttons. All panels share the document and the prompter, and the service, bouquet and group
 * panels also share listTip_ and clipboards_. The service panel's view and model go to the bouquet
 * and group panels as their drop and paste source. Any panel's status change or a tab switch emits
 * statusTextsChanged with the current tab's texts. Locate requests from the panels go to the
 * service panel, which takes focus when it finds the service.
 */
#include "ui/lists/organize_page.h"

#include "ui/controls/balloon_tip.h"
#include "ui/lists/bouquet_panel.h"
#include "ui/controls/busy_bar.h"
#include "ui/lists/channel_order_panel.h"
#include "ui/control_ids.h"
#include "ui/lists/group_panel.h"
#include "ui/controls/image_button.h"
#include "ui/controls/list_look.h"
#include "ui/services/service_list_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kestrovan {

OrganizeListPage::OrganizeListPage(Document &document, Prompter &prompter, QWidget *parent)
    : QWidget(parent), document_(document)
{
    // One balloon tip shared by the service and bouquet panels.
    listTip_.tip = new BalloonTip(this);
    listTip_.tip->setBalloon(true);
    listTip_.tip->setIcon(BalloonTip::Icon::Information);

    servicePanel_ = new ServiceListPanel(document_, listTip_);
    orderPanel_ = new ChannelOrderPanel(document_, prompter);
    bouquetPanel_ = new BouquetPanel(document_, prompter, listTip_, clipboards_);
    bouquetPanel_->setServiceList(servicePanel_->view(), servicePanel_->model());
    genrePanel_ = new GroupPanel(document_, prompter, GroupPanel::Kind::Genre, clipboards_);
    countryPanel_ = new GroupPanel(document_, prompter, GroupPanel::Kind::Country, clipboards_);
    for (auto *groups : {genrePanel_, countryPanel_}) {
        groups->setServiceList(servicePanel_->view(), servicePanel_->model());
        // Group panels locate by record offset, while the bouquet and order panels locate through
        // locateService by flag.
        connect(groups, &GroupPanel::locateRequested, this, [this](std::size_t record) {
            if (servicePanel_->locateRecord(record))
                servicePanel_->view()->setFocus();
        });
    }

    // tabStatusTexts depends on this tab order: 0 order, 1 bouquets, 2 genre, 3 country.
    listTabs_ = new QTabWidget;
    listTabs_->setObjectName(ids::listTabs);
    listTabs_->addTab(orderPanel_, QStringLiteral("All Ch.     "));
    listTabs_->addTab(bouquetPanel_, QStringLiteral("FAV.      "));
    listTabs_->addTab(genrePanel_, QStringLiteral("Genre     "));
    listTabs_->addTab(countryPanel_, QStringLiteral("Country   "));

    profileCombo_ = new QComboBox;
    profileCombo_->setObjectName(ids::profileCombo);
    profileCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    profileCombo_->setMinimumContentsLength(12);
    // The tooltip follows the current text, so a name cut off by the narrow combo can still be
    // read.
    connect(profileCombo_, &QComboBox::currentTextChanged, profileCombo_, &QWidget::setToolTip);
    receiveButton_ = new ImageButton(QStringLiteral("Receive from AZBox"));
    receiveButton_->setObjectName(ids::receiveButton);
    sendButton_ = new ImageButton(QStringLiteral("Send to AZBox"));
    sendButton_->setObjectName(ids::sendButton);
    uploadBusyBar_ = new BusyBar;
    uploadBusyBar_->setObjectName(ids::uploadBusyBar);

    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(profileCombo_, 3);
    linkRow->addWidget(uploadBusyBar_, 1);
    linkRow->addWidget(receiveButton_);
    linkRow->addWidget(sendButton_);
    auto *right = new QVBoxLayout;
    right->addWidget(listTabs_, 1);
    right->addLayout(linkRow);

    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    // The service list takes 51 parts of the width and the tabs 49.
    page->addWidget(servicePanel_, 51);
    page->addSpacing(8);
    page->addLayout(right, 49);

    auto announce = [this] { emit statusTextsChanged(tabStatusTexts()); };
    connect(listTabs_, &QTabWidget::currentChanged, this, announce);
    connect(servicePanel_, &ServiceListPanel::countChanged, this, announce);
    connect(orderPanel_, &ChannelOrderPanel::statusTextsChanged, this, announce);
    connect(bouquetPanel_, &BouquetPanel::statusTextsChanged, this, announce);
    connect(genrePanel_, &GroupPanel::statusTextsChanged, this, announce);
    connect(countryPanel_, &GroupPanel::statusTextsChanged, this, announce);
    // A loaded set shows its bouquets.
    connect(bouquetPanel_, &BouquetPanel::setLoaded, this, [this] { listTabs_->setCurrentIndex(1); });
    connect(bouquetPanel_, &BouquetPanel::locateRequested, this, &OrganizeListPage::locateService);
    connect(orderPanel_, &ChannelOrderPanel::locateRequested, this, &OrganizeListPage::locateService);
    // Since currentChanged is connected already, switching from tab 0 to the bouquets tab also
    // emits the first status texts.
    listTabs_->setCurrentIndex(1);
}

void OrganizeListPage::locateService(std::uint32_t flag)
{
    if (servicePanel_->locate(flag))
        servicePanel_->view()->setFocus();
}

ServiceTableModel *OrganizeListPage::serviceModel()
{
    return servicePanel_->model();
}

QTableView *OrganizeListPage::serviceList()
{
    return servicePanel_->view();
}

ImageButton *OrganizeListPage::openFilesButton()
{
    return servicePanel_->openFilesButton();
}

ImageButton *OrganizeListPage::saveFilesButton()
{
    return servicePanel_->saveFilesButton();
}

QString OrganizeListPage::totalText() const
{
    return QStringLiteral("Total Services : %1").arg(servicePanel_->model()->rowCount());
}

QStringList OrganizeListPage::pageStatusTexts() const
{
    // The total count followed by the bouquet panel's texts.
    return QStringList{totalText()} + bouquetPanel_->statusTexts();
}

QStringList OrganizeListPage::tabStatusTexts() const
{
    // Example: the genre tab gives the total followed by the genre panel's two texts; the bouquets
    // tab and any other index fall to pageStatusTexts.
    switch (listTabs_->currentIndex()) {
    case 0: return QStringList{totalText()} + orderPanel_->statusTexts();
    case 2: return QStringList{totalText()} + genrePanel_->statusTexts();
    case 3: return QStringList{totalText()} + countryPanel_->statusTexts();
    default: return pageStatusTexts();
    }
}

void OrganizeListPage::setListTextColor(const QColor &color, bool allLists)
{
    // The first group is always recoloured and the second only when allLists is true, so the radio
    // order list and the genre and country lists keep their colour otherwise.
    QTableView *four[] = {servicePanel_->view(), bouquetPanel_->itemView(), bouquetPanel_->bouquetView(),
                          orderPanel_->tvView()};
    QTableView *five[] = {orderPanel_->radioView(), genrePanel_->memberView(), genrePanel_->groupView(),
                          countryPanel_->memberView(), countryPanel_->groupView()};
    for (auto *v : four)
        setListTextColour(v, color);
    if (allLists)
        for (auto *v : five)
            setListTextColour(v, color);
}

} // namespace kestrovan
