/*
 * Builds and runs the satellite page: the satellites and the transponders of the chosen one, the
 * antenna fields of that satellite's antenna record, the satellite and transponder fields, and
 * buttons that open, save and import the satellite files. Every edit goes through runEdit, which
 * hands the document a function over its satellite images and shows any refusal. The document's
 * subscription then refreshes the lists and fields through showNewSet or showChanges. The filling_
 * flag stops selection signals raised by the page itself from redisplaying a row midway. Imports
 * run on a thread, a download object or a page request, and setImportRunning locks the list and
 * buttons until they end.
 */
#include "satellite_page.h"

#include "core/code_tables.h"
#include "core/names.h"
#include "link/file_set.h"
#include "link/program_folder.h"
#include "satellites/import_images.h"
#include "satellites/kingofsat.h"
#include "satellites/kingofsat_download.h"
#include "satellites/satellite_models.h"
#include "satellites/satellites_xml.h"
#include "ui/busy_bar.h"
#include "ui/control_ids.h"
#include "ui/image_button.h"
#include "ui/kingofsat_chooser.h"
#include "ui/prompter.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string_view>

namespace kestrovan {

namespace {

// "Power :" starts on "On"; every other option list on its first item.
constexpr int kPowerStart = 1;
// The combo position of the user-defined LNB type, one below its code.
constexpr int kLnbUserDefinedItem = codes::kLnbUserDefined - 1;
// The motor list position whose choice alone enables the motor position field.
constexpr int kMotorDiseqc12Item = 1;
// The combo property that holds how many items the option list has.
constexpr const char *kListSize = "listSize";

// Item data is each item's list position, which value() returns for the edits. The list size kept
// in the property tells the built items from one extra item for a stored code outside the list.
// Example: three items get data 0, 1 and 2 and listSize 3, and a stored code 7 later becomes item
// 3 with data 7.
template <std::size_t N>
QComboBox *optionCombo(QLatin1StringView objectName, const std::array<std::string_view, N> &items)
{
    auto *combo = new QComboBox;
    combo->setObjectName(objectName);
    // Each item carries the list position that stores its code; a stored
    // code outside the list gets an item of its own after them.
    int position = 0;
    for (const auto item : items)
        combo->addItem(QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size())), position++);
    // Read back by listSize; choose and reset rely on it to find the extra item.
    combo->setProperty(kListSize, position);
    combo->setCurrentIndex(0);
    // Lets the combo shrink to about three characters instead of the width of its longest item.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(3);
    return combo;
}

QLineEdit *field(QLatin1StringView objectName)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setMinimumWidth(40);
    return edit;
}

// Not typed into, but still filled by the page with setText.
QLineEdit *displayField(QLatin1StringView objectName)
{
    auto *edit = field(objectName);
    edit->setReadOnly(true);
    return edit;
}

QLabel *fieldLabel(const char *text)
{
    return new QLabel(QString::fromLatin1(text));
}

QGroupBox *frame(QLatin1StringView objectName, const QString &title)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(objectName);
    return box;
}

QFormLayout *fieldForm(QWidget *parent)
{
    auto *form = new QFormLayout(parent);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(5);
    return form;
}

// A field with its east/west choice beside it.
QHBoxLayout *positionRow(QLineEdit *degrees, QComboBox *eastWest)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(degrees, 1);
    row->addWidget(eastWest);
    return row;
}

QString number(long long value)
{
    return QString::number(value);
}

QString text(const std::string &latin)
{
    return QString::fromStdString(latin);
}

int listSize(const QComboBox *combo)
{
    return combo->property(kListSize).toInt();
}

// Shows a choice. A code outside the list is shown by an item of its own,
// so that every combo always holds a choice.
void choose(QComboBox *combo, const satellites::Choice &choice)
{
    // A code in the list: select it and drop any extra item left over from an earlier record.
    const int size = listSize(combo);
    if (choice.index >= 0 && choice.index < size) {
        combo->setCurrentIndex(choice.index);
        while (combo->count() > size)
            combo->removeItem(size);
        return;
    }
    // Outside the list: reuse or add the single extra item at position `size`, give it the
    // choice's text and code, and select it. Example: with list size 4 and stored code 9, item 4
    // shows the choice's text and carries data 9.
    const QString text = QString::fromStdString(choice.text);
    if (combo->count() == size)
        combo->addItem(text, choice.value);
    combo->setItemText(size, text);
    combo->setItemData(size, choice.value);
    combo->setCurrentIndex(size);
}

// Back to the first choice of the list (or `item`), without a stored code.
void reset(QComboBox *combo, int item = 0)
{
    // The choice moves first, so removing the extra item never removes the current one.
    combo->setCurrentIndex(item);
    while (combo->count() > listSize(combo))
        combo->removeItem(listSize(combo));
}

// The list position the current choice stores.
int value(const QComboBox *combo)
{
    // Item data: the list position for a built item, the stored code for an extra one.
    return combo->currentData().toInt();
}

std::string latin(const QString &text)
{
    return text.toStdString();
}

// Names go through encodeName, unlike the other texts, which are passed as their std::string
// bytes.
std::string nameBytes(const QString &text)
{
    return encodeName(text.toStdU16String());
}

int selectedRow(const QListView *list)
{
    // The lists allow one selection, so the first selected index is the only one; none gives -1.
    const auto rows = list->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void selectRow(QListView *list, int row)
{
    // Out of range, -1 included, empties the selection; the selection handlers then show nothing
    // chosen.
    if (row < 0 || row >= list->model()->rowCount()) {
        list->selectionModel()->clear();
        return;
    }
    const auto index = list->model()->index(row, 0);
    // Moving the current row and the selection together fires selectionChanged, which shows the
    // row unless filling_ is set. showChanges also reads the current row.
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list->scrollTo(index);
}

} // namespace

SatellitePage::SatellitePage(Document &document, Prompter &prompter, QWidget *parent)
    : QWidget(parent), document_(document), prompter_(prompter)
{
    // Both models read the document directly. The download and the page request share pageLimits_,
    // which setPageLimits later passes to both.
    satelliteModel_ = new satellites::SatelliteListModel(document_, this);
    transponderModel_ = new satellites::TransponderListModel(document_, this);
    download_ = new satellites::KingOfSatDownload(pageLimits_, this);
    tpRequest_ = new satellites::PageRequest(pageLimits_, this);
    connect(download_, &satellites::KingOfSatDownload::pageStarted, this, &SatellitePage::importStatus);
    connect(download_, &satellites::KingOfSatDownload::finished, this, &SatellitePage::downloaded);
    // The field frames share the width with the lists up to their natural
    // width; a wider window gives the rest to the lists.
    auto *antennaFrame = buildAntennaFrame();
    auto *fileFrame = buildFileFrame();
    auto *satelliteFrame = buildSatelliteFrame();
    auto *transponderFrame = buildTransponderFrame();
    // Example: antenna and file frame hints of 320 and 280 pixels cap both frames at 320, so the
    // middle column keeps one width.
    const int middleWidth = std::max(antennaFrame->sizeHint().width(), fileFrame->sizeHint().width());
    antennaFrame->setMaximumWidth(middleWidth);
    fileFrame->setMaximumWidth(middleWidth);
    const int rightWidth = std::max(satelliteFrame->sizeHint().width(), transponderFrame->sizeHint().width());
    satelliteFrame->setMaximumWidth(rightWidth);
    transponderFrame->setMaximumWidth(rightWidth);

    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->setSpacing(6);
    // Stretch factors of 38, 34 and 28 split the width until the middle and right columns reach
    // their caps.
    page->addWidget(buildListFrame(), 38);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(6);
    middle->addWidget(antennaFrame, 1);
    middle->addWidget(fileFrame);
    page->addLayout(middle, 34);
    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(satelliteFrame);
    right->addWidget(transponderFrame, 1);
    page->addLayout(right, 28);

    // Selection changes the page makes under filling_ are not shown here; the caller shows the row
    // once it has finished.
    connect(satelliteList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!filling_)
            showSatellite(selectedSatellite());
    });
    connect(transponderList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!filling_)
            showTransponder(selectedTransponder());
    });
    // The interlocks run on every change of the choice, the program's too.
    connect(lnbTypeCombo_, &QComboBox::currentIndexChanged, this, &SatellitePage::lnbTypeChanged);
    connect(motorCombo_, &QComboBox::currentIndexChanged, this, &SatellitePage::motorChanged);
    connect(diseqcCombo_, &QComboBox::currentIndexChanged, this, &SatellitePage::updateDependentFields);
    // Sets the enabled state for the starting choices before any record is shown.
    updateDependentFields();

    // stopImportsFor runs first, so a new set closes the chooser and stops downloads before the
    // page shows it. A whole new set resets everything; an edit of satellites or antenna keeps or
    // moves the choice.
    subscription_ = document_.subscribe([this](const Change &change) {
        stopImportsFor(change);
        if (change.has(Change::WholeSet))
            showNewSet();
        else if (change.has(Change::Satellites) || change.has(Change::Antenna))
            showChanges(change);
    });
    // The document may already hold a set when the page is built.
    showNewSet();
}

ImageButton *SatellitePage::button(QLatin1StringView objectName, const char *caption, void (SatellitePage::*action)())
{
    auto *b = new ImageButton(QString::fromLatin1(caption));
    b->setObjectName(objectName);
    // Narrower than its natural width where the page is small.
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(b, &QAbstractButton::clicked, this, action);
    return b;
}

QWidget *SatellitePage::buildListFrame()
{
    auto *box = frame(ids::listFrame, QString());

    satelliteList_ = new QListView;
    satelliteList_->setObjectName(ids::satelliteList);
    satelliteList_->setModel(satelliteModel_);
    transponderList_ = new QListView;
    transponderList_->setObjectName(ids::transponderList);
    transponderList_->setModel(transponderModel_);
    for (auto *list : {satelliteList_, transponderList_}) {
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
    }
    // Room for a usual satellite name and a frequency beside the scroll bar.
    const auto &metrics = satelliteList_->fontMetrics();
    satelliteList_->setMinimumWidth(metrics.horizontalAdvance(QString(19, u'x')));
    transponderList_->setMinimumWidth(metrics.horizontalAdvance(QString(12, u'0')));
    // Both count labels start at 0 and are rewritten by showSatellite and showTransponder.
    satCountLabel_ = new QLabel("0");
    satCountLabel_->setObjectName(ids::satelliteCount);
    satCountLabel_->setToolTip("Number of satellites, or the index of the chosen one");
    tpCountLabel_ = new QLabel("0");
    tpCountLabel_->setObjectName(ids::transponderCount);
    tpCountLabel_->setToolTip("Number of transponders of the chosen satellite");

    auto heading = [](const char *title, QLabel *count) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *caption = new QLabel(QString::fromLatin1(title));
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        row->addWidget(caption);
        row->addStretch();
        row->addWidget(count);
        return row;
    };
    addSatButton_ = button(ids::addSatelliteButton, "Add Sat", &SatellitePage::addSatellite);
    updateSatButton_ = button(ids::updateSatelliteButton, "Update SAT", &SatellitePage::updateSatellite);
    deleteSatButton_ = button(ids::deleteSatelliteButton, "Del Sat", &SatellitePage::deleteSatellite);
    addTpButton_ = button(ids::addTransponderButton, "Add TP", &SatellitePage::addTransponder);
    updateTpButton_ = button(ids::updateTransponderButton, "Update TP", &SatellitePage::updateTransponder);
    deleteTpButton_ = button(ids::deleteTransponderButton, "Del TP", &SatellitePage::deleteTransponder);

    // The satellite buttons under the satellites, the transponder buttons
    // under the transponders.
    auto *grid = new QGridLayout(box);
    grid->setVerticalSpacing(3);
    grid->addLayout(heading("Satellites", satCountLabel_), 0, 0);
    grid->addLayout(heading("Transponders", tpCountLabel_), 0, 1);
    grid->addWidget(satelliteList_, 1, 0);
    grid->addWidget(transponderList_, 1, 1);
    grid->setRowStretch(1, 1);
    // Column stretches of 3 and 2 give the satellites three fifths of the frame's width.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    int row = 2;
    // Rows 2, 3 and 4 pair the add, update and delete buttons of satellites and transponders.
    for (auto [sat, tp] : {std::pair{addSatButton_, addTpButton_}, std::pair{updateSatButton_, updateTpButton_},
                           std::pair{deleteSatButton_, deleteTpButton_}}) {
        grid->addWidget(sat, row, 0);
        grid->addWidget(tp, row, 1);
        ++row;
    }
    return box;
}

QWidget *SatellitePage::buildFileFrame()
{
    auto *box = frame(ids::fileFrame, QString());
    openSatFilesButton_ = button(ids::openSatelliteFilesButton, "Open : antenna_list.dat  &&  DVBS.dat", &SatellitePage::openSatelliteFiles);
    saveSatFilesButton_ = button(ids::saveSatelliteFilesButton, "Save : antenna_list.dat  &&  DVBS.dat", &SatellitePage::saveSatelliteFiles);
    importXmlButton_ = button(ids::importXmlButton, "Import from satellites.xml", &SatellitePage::importSatellitesXml);
    importXmlOldButton_ = button(ids::importXmlOldButton, "Import OLD", &SatellitePage::importSatellitesXmlOld);
    importKingOfSatButton_ = button(ids::importKingOfSatButton, "Import from KingOfSat", &SatellitePage::importFromKingOfSat);
    updateTpsFromKingOfSatButton_ =
        button(ids::updateTpsFromKingOfSatButton, "Update TPs from KingOfSat", &SatellitePage::updateTpsFromKingOfSat);
    // setImportRunning starts and stops the busy bar.
    importBusyBar_ = new BusyBar;
    importBusyBar_->setObjectName(ids::importBusyBar);
    auto *layout = new QGridLayout(box);
    layout->setVerticalSpacing(3);
    layout->addWidget(openSatFilesButton_, 0, 0, 1, 2);
    layout->addWidget(saveSatFilesButton_, 1, 0, 1, 2);
    layout->addWidget(importXmlButton_, 2, 0);
    layout->addWidget(importXmlOldButton_, 2, 1);
    layout->addWidget(importKingOfSatButton_, 3, 0);
    layout->addWidget(updateTpsFromKingOfSatButton_, 3, 1);
    layout->addWidget(importBusyBar_, 4, 0, 1, 2);
    return box;
}

SatellitePage::~SatellitePage()
{
    // A file still being read is waited for; its result goes nowhere.
    if (xmlReader_) {
        // Disconnecting first keeps finished from calling into a page being destroyed. wait()
        // blocks until the thread has ended, because a QThread must not be destroyed while it
        // runs.
        xmlReader_->disconnect(this);
        xmlReader_->wait();
    }
    // Stops any download and page request still under way.
    download_->cancel();
    tpRequest_->abort();
}

QWidget *SatellitePage::buildAntennaFrame()
{
    auto *box = frame(ids::antennaFrame, "Antenna");

    longitudeEdit_ = field(ids::longitude);
    latitudeEdit_ = field(ids::latitude);
    maxSatEdit_ = displayField(ids::maxSatellites);
    netIndexEdit_ = displayField(ids::netIndex);
    nitSearchCombo_ = optionCombo(ids::nitSearch, codes::kOnOff);
    tselEdit_ = field(ids::tsel);
    lnbTypeCombo_ = optionCombo(ids::lnbType, codes::kLnbType);
    lnbFreqEdit_ = field(ids::lnbFrequency);
    powerCombo_ = optionCombo(ids::power, codes::kOnOff);
    // Power starts on its "On" item, the same item reset returns it to.
    powerCombo_->setCurrentIndex(kPowerStart);
    tone22kCombo_ = optionCombo(ids::tone22k, codes::kOnOff);
    switch12vCombo_ = optionCombo(ids::switch12v, codes::kSwitch12V);
    diseqcCombo_ = optionCombo(ids::diseqc, codes::kDiseqc);
    committedCombo_ = optionCombo(ids::committedSwitch, codes::kCommittedSwitch);
    committedCombo_->setToolTip("Committed switch");
    uncommittedCombo_ = optionCombo(ids::uncommittedSwitch, codes::kUncommittedSwitch);
    uncommittedCombo_->setToolTip("Uncommitted switch");
    combinationOrderCombo_ = optionCombo(ids::combinationOrder, codes::kCombinationOrder);
    combinationOrderCombo_->setToolTip("Order of the two switches");
    motorCombo_ = optionCombo(ids::motor, codes::kMotor);
    motorPositionEdit_ = field(ids::motorPosition);

    // Label and field pairs, two to a row where they are short.
    auto *grid = new QGridLayout(box);
    grid->setVerticalSpacing(5);
    grid->setHorizontalSpacing(4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    int row = 0;
    // pair puts two label and field pairs on one row; wide spans a single field over columns 1 to
    // 3.
    auto pair = [&](const char *leftText, QWidget *left, const char *rightText, QWidget *right) {
        grid->addWidget(fieldLabel(leftText), row, 0);
        grid->addWidget(left, row, 1);
        grid->addWidget(fieldLabel(rightText), row, 2);
        grid->addWidget(right, row, 3);
        ++row;
    };
    auto wide = [&](const char *text, QWidget *widget) {
        grid->addWidget(fieldLabel(text), row, 0);
        grid->addWidget(widget, row, 1, 1, 3);
        ++row;
    };
    pair("Longitude:", longitudeEdit_, "Latitude:", latitudeEdit_);
    pair("Max.SAT:", maxSatEdit_, "net index :", netIndexEdit_);
    pair("nit search:", nitSearchCombo_, "tsel:", tselEdit_);
    wide("LNB type :", lnbTypeCombo_);
    wide("LNB freq.:", lnbFreqEdit_);
    pair("Power :", powerCombo_, "22kHz :", tone22kCombo_);
    wide("0/12V Switch :", switch12vCombo_);
    wide("DiSEqC :", diseqcCombo_);
    auto *switches = new QHBoxLayout;
    switches->setSpacing(4);
    switches->addWidget(committedCombo_, 1);
    switches->addWidget(uncommittedCombo_, 1);
    switches->addWidget(combinationOrderCombo_, 2);
    // The three switch combos share one unlabelled row across all four columns; their tooltips
    // name them.
    grid->addLayout(switches, row++, 0, 1, 4);
    wide("Motor Setting :", motorCombo_);
    wide("DiSEqC 1.2 P :", motorPositionEdit_);
    // A stretch row at the bottom keeps the fields at the top of a taller frame.
    grid->setRowStretch(row, 1);
    lnbFreqEdit_->setToolTip("Used with the LNB type \"USER DEF.\" only");
    return box;
}

QWidget *SatellitePage::buildSatelliteFrame()
{
    auto *box = frame(ids::satelliteFrame, "Satellite");
    satNameEdit_ = field(ids::satelliteName);
    satPositionEdit_ = field(ids::satellitePosition);
    satEastWestCombo_ = optionCombo(ids::satelliteEastWest, codes::kEastWest);
    auto *form = fieldForm(box);
    form->addRow("Name :", satNameEdit_);
    form->addRow("Position :", positionRow(satPositionEdit_, satEastWestCombo_));
    return box;
}

QWidget *SatellitePage::buildTransponderFrame()
{
    auto *box = frame(ids::transponderFrame, "Transponder");
    tpFrequencyEdit_ = field(ids::tpFrequency);
    tpNidEdit_ = field(ids::tpNid);
    tpTidEdit_ = field(ids::tpTid);
    tpSymbolRateEdit_ = field(ids::tpSymbolRate);
    fecCombo_ = optionCombo(ids::tpFec, codes::kFec);
    polCombo_ = optionCombo(ids::tpPolarisation, codes::kPolarisation);
    pilotCombo_ = optionCombo(ids::tpPilot, codes::kPilot);
    systemCombo_ = optionCombo(ids::tpSystem, codes::kSystem);
    modulationCombo_ = optionCombo(ids::tpModulation, codes::kModulation);
    tpWeFlagEdit_ = field(ids::tpWeFlag);
    // The position is the satellite's: shown, not edited here.
    tpPositionEdit_ = displayField(ids::tpPosition);
    tpEastWestCombo_ = optionCombo(ids::tpEastWest, codes::kEastWest);
    // Disabled: the transponder's side follows the satellite's, which transponderEdit reads.
    tpEastWestCombo_->setEnabled(false);

    auto *form = fieldForm(box);
    form->addRow("Freq :", tpFrequencyEdit_);
    form->addRow("NID :", tpNidEdit_);
    form->addRow("TID :", tpTidEdit_);
    form->addRow("SR :", tpSymbolRateEdit_);
    form->addRow("FEC :", fecCombo_);
    form->addRow("Pol. :", polCombo_);
    form->addRow("Pilot :", pilotCombo_);
    form->addRow("Mod.Sys. :", systemCombo_);
    form->addRow("Mod.Type :", modulationCombo_);
    form->addRow("we flag :", tpWeFlagEdit_);
    form->addRow("Position :", positionRow(tpPositionEdit_, tpEastWestCombo_));
    return box;
}

// Null without a set, without DVBS.dat loaded, or for an index outside the satellites; every
// lookup by row goes through it.
const dvbs::Satellite *SatellitePage::satellite(int s) const
{
    const auto *set = document_.set();
    if (!set || !set->hasDvbs || s < 0 || static_cast<std::size_t>(s) >= set->satellites.satellites.size())
        return nullptr;
    return &set->satellites.satellites[static_cast<std::size_t>(s)];
}

void SatellitePage::showNewSet()
{
    // Under filling_, clearing the selection and the transponder model does not redisplay a
    // satellite that may not exist in the new set.
    filling_ = true;
    satelliteList_->selectionModel()->clear();
    transponderModel_->setSatellite(-1);
    filling_ = false;
    // The site fields come from antenna_list.dat, whatever satellite is chosen.
    showSite();
    clearSatelliteFields();
    clearAntennaRecord();
    clearTransponderFields();
    // The last satellite comes up chosen, with its antenna settings.
    const int count = satelliteModel_->rowCount();
    // selectSatellite shows the row through its selection change. An empty list has no row to
    // select, so showSatellite(-1) clears the fields directly.
    if (count > 0)
        selectSatellite(count - 1);
    else
        showSatellite(-1);
}

void SatellitePage::showChanges(const Change &change)
{
    // The models read the new tables; the choice follows the edit's
    // satellite, or stays where it was.
    const int transponder = selectedTransponder();
    // Example: change.satellite 3 selects row 3, and -1 keeps the current row. With 2 rows left,
    // row 5 becomes 1; with none, -1.
    int s = change.satellite >= 0 ? change.satellite : satelliteList_->currentIndex().row();
    if (s >= satelliteModel_->rowCount())
        s = satelliteModel_->rowCount() - 1;
    showSite();
    // The row is selected under filling_ and then shown by hand, so showSatellite runs exactly
    // once, also when the row was already selected and no selection change fires.
    filling_ = true;
    selectRow(satelliteList_, s);
    filling_ = false;
    showSatellite(s);
    // The earlier transponder returns only for changes not tied to one satellite, and only if its
    // row still exists.
    if (transponder >= 0 && transponder < transponderModel_->rowCount() && change.satellite < 0)
        selectRow(transponderList_, transponder);
}

void SatellitePage::showSite()
{
    // The site position belongs to antenna_list.dat, with or without DVBS.dat.
    const auto *set = document_.set();
    const bool hasAntenna = set && set->hasAnt;
    // Without the antenna file the empty SiteFields clear the three fields.
    const auto site = hasAntenna ? satellites::siteFields(set->antenna) : satellites::SiteFields{};
    longitudeEdit_->setText(text(site.longitude));
    latitudeEdit_->setText(text(site.latitude));
    maxSatEdit_->setText(text(site.maxSat));
}

void SatellitePage::selectSatellite(int index)
{
    // Out of range becomes -1, which means nothing chosen.
    if (index < 0 || index >= satelliteModel_->rowCount())
        index = -1;
    // Selecting the row already selected fires no selection change, so it is shown directly to
    // pick up new data.
    if (index == selectedSatellite()) {
        showSatellite(index);
        return;
    }
    // The selection change shows it.
    selectRow(satelliteList_, index);
}

int SatellitePage::selectedSatellite() const
{
    return selectedRow(satelliteList_);
}

int SatellitePage::selectedTransponder() const
{
    return selectedRow(transponderList_);
}

// Sat.Index reads -1 when no satellite is chosen.
QStringList SatellitePage::statusTexts() const
{
    return {QStringLiteral("Satellites  : %1").arg(satelliteModel_->rowCount()),
            QStringLiteral("Sat.Index : %1").arg(selectedSatellite()),
            QStringLiteral("Transponders : %1").arg(transponderModel_->rowCount())};
}

void SatellitePage::showSatellite(int s)
{
    // The transponder model is reset under filling_, so its list's selection change shows no
    // transponder before the satellite's fields are filled.
    filling_ = true;
    transponderModel_->setSatellite(s);
    filling_ = false;
    const auto *sat = satellite(s);
    // No satellite: every field empties and the label falls back to the number of satellites.
    if (!sat) {
        clearSatelliteFields();
        clearAntennaRecord();
        clearTransponderFields();
        satCountLabel_->setText(number(satelliteModel_->rowCount()));
        tpCountLabel_->setText(number(0));
        announceStatus();
        return;
    }
    // With a satellite chosen, the label shows its index instead of the count.
    satCountLabel_->setText(number(s));
    // Antenna record s belongs to satellite s.
    const auto *set = document_.set();
    // Antenna records and satellites pair by index; a satellite beyond the records shows a blank
    // record.
    if (set->hasAnt && static_cast<std::size_t>(s) < set->antenna.records.size())
        showAntennaRecord(satellites::antennaFields(set->antenna.records[static_cast<std::size_t>(s)]));
    else
        clearAntennaRecord();
    const auto fields = satellites::satelliteFields(*sat);
    satNameEdit_->setText(QString::fromStdU16String(decodeName(fields.name)));
    satPositionEdit_->setText(text(fields.position));
    choose(satEastWestCombo_, fields.eastWest);

    // The last transponder comes up chosen, as the last satellite does in showNewSet.
    if (transponderModel_->rowCount() > 0)
        selectRow(transponderList_, transponderModel_->rowCount() - 1);
    else
        showTransponder(-1);
    announceStatus();
}

// Shows record r without choosing a satellite; a missing set or antenna file, or an index outside
// the records, changes nothing.
void SatellitePage::showAntennaRecordOf(int r)
{
    const auto *set = document_.set();
    if (!set || !set->hasAnt || r < 0 || static_cast<std::size_t>(r) >= set->antenna.records.size())
        return;
    satCountLabel_->setText(number(r));
    showAntennaRecord(satellites::antennaFields(set->antenna.records[static_cast<std::size_t>(r)]));
}

void SatellitePage::showTransponder(int t)
{
    // The label shows the transponder count even when no transponder is chosen.
    tpCountLabel_->setText(number(transponderModel_->rowCount()));
    // The transponder is looked up under the selected satellite on each call.
    const auto *sat = satellite(selectedSatellite());
    if (!sat || t < 0 || static_cast<std::size_t>(t) >= sat->transponders.size()) {
        clearTransponderFields();
        return;
    }
    const auto f = satellites::transponderFields(sat->transponders[static_cast<std::size_t>(t)]);
    tpNidEdit_->setText(text(f.nid));
    tpTidEdit_->setText(text(f.tid));
    tpSymbolRateEdit_->setText(text(f.symbolRate));
    choose(fecCombo_, f.fec);
    choose(polCombo_, f.pol);
    tpWeFlagEdit_->setText(text(f.weFlag));
    choose(pilotCombo_, f.pilot);
    tpPositionEdit_->setText(text(f.position));
    choose(tpEastWestCombo_, f.eastWest);
    choose(systemCombo_, f.system);
    choose(modulationCombo_, f.modulation);
    tpFrequencyEdit_->setText(text(f.frequency));
}

// The motor position text is set after the motor combo, because motorChanged writes "0" into it
// when a choice other than the DiSEqC 1.2 item is made. The final updateDependentFields settles
// the enabled states once every field holds the record.
void SatellitePage::showAntennaRecord(const satellites::AntennaFields &f)
{
    netIndexEdit_->setText(text(f.netIndex));
    choose(nitSearchCombo_, f.nitSearch);
    tselEdit_->setText(text(f.tsel));
    choose(lnbTypeCombo_, f.lnbType);
    lnbFreqEdit_->setText(text(f.lnbFreq));
    choose(powerCombo_, f.power);
    choose(tone22kCombo_, f.tone22k);
    choose(switch12vCombo_, f.switch12v);
    choose(diseqcCombo_, f.diseqc);
    choose(motorCombo_, f.motor);
    choose(committedCombo_, f.committed);
    choose(uncommittedCombo_, f.uncommitted);
    choose(combinationOrderCombo_, f.order);
    motorPositionEdit_->setText(text(f.motorPosition));
    updateDependentFields();
}

// Back to the start: empty texts and the options' first choices, which are
// also what a blank antenna record shows.
void SatellitePage::clearAntennaRecord()
{
    for (auto *combo : {nitSearchCombo_, lnbTypeCombo_, tone22kCombo_, switch12vCombo_, diseqcCombo_,
                        committedCombo_, uncommittedCombo_, combinationOrderCombo_, motorCombo_})
        reset(combo);
    // Power goes back to its "On" item, not to its first item.
    reset(powerCombo_, kPowerStart);
    // Cleared after the combos, so a "0" that motorChanged may write while the motor combo is
    // reset is emptied too.
    for (auto *edit : {netIndexEdit_, tselEdit_, lnbFreqEdit_, motorPositionEdit_})
        edit->clear();
    updateDependentFields();
}

void SatellitePage::clearSatelliteFields()
{
    satNameEdit_->clear();
    satPositionEdit_->clear();
    reset(satEastWestCombo_);
}

void SatellitePage::clearTransponderFields()
{
    for (auto *edit : {tpFrequencyEdit_, tpNidEdit_, tpTidEdit_, tpSymbolRateEdit_, tpWeFlagEdit_,
                       tpPositionEdit_})
        edit->clear();
    for (auto *combo : {fecCombo_, polCombo_, pilotCombo_, systemCombo_, modulationCombo_, tpEastWestCombo_})
        reset(combo);
}

void SatellitePage::lnbTypeChanged()
{
    updateDependentFields();
}

// Runs for choices the page makes in showAntennaRecord and clearAntennaRecord as well as the
// user's.
void SatellitePage::motorChanged()
{
    // A stored motor position means something for "DiSEqC 1.2" only.
    if (motorCombo_->currentIndex() != kMotorDiseqc12Item)
        motorPositionEdit_->setText(QStringLiteral("0"));
    updateDependentFields();
}

// Each test looks at the list position only; a stored code of its own
// (after the list) is none of the choices tested.
void SatellitePage::updateDependentFields()
{
    // With an extra stored-code item selected, the index equals the list size and matches none of
    // these positions, so that combo's dependent fields are disabled.
    lnbFreqEdit_->setEnabled(lnbTypeCombo_->currentIndex() == kLnbUserDefinedItem);
    motorPositionEdit_->setEnabled(motorCombo_->currentIndex() == kMotorDiseqc12Item);
    const bool combination = diseqcCombo_->currentIndex() == codes::kDiseqcCombination;
    committedCombo_->setEnabled(combination);
    uncommittedCombo_->setEnabled(combination);
    combinationOrderCombo_->setEnabled(combination);
}

// statusTexts always returns three texts, passed as three arguments.
void SatellitePage::announceStatus()
{
    const auto texts = statusTexts();
    emit statusTextsChanged(texts[0], texts[1], texts[2]);
}

// Same rule as selectSatellite: out of range means none, and the already selected row is shown
// directly.
void SatellitePage::selectTransponder(int t)
{
    if (t < 0 || t >= transponderModel_->rowCount())
        t = -1;
    if (t == selectedTransponder())
        showTransponder(t);
    else
        selectRow(transponderList_, t);
}

satellites::SatelliteEdit SatellitePage::satelliteEdit() const
{
    satellites::SatelliteEdit e;
    // Only the name is encoded with encodeName; the other texts are passed as their std::string
    // bytes.
    e.name = nameBytes(satNameEdit_->text());
    e.position = latin(satPositionEdit_->text());
    // List position 1 counts as west. An extra stored-code item counts as west only if its code is
    // 1.
    e.west = value(satEastWestCombo_) == 1;
    e.longitude = latin(longitudeEdit_->text());
    e.latitude = latin(latitudeEdit_->text());
    e.nitSearch = value(nitSearchCombo_);
    e.tsel = latin(tselEdit_->text());
    e.lnbType = value(lnbTypeCombo_);
    e.lnbFreq = latin(lnbFreqEdit_->text());
    e.power = value(powerCombo_);
    e.tone22k = value(tone22kCombo_);
    e.switch12v = value(switch12vCombo_);
    e.diseqc = value(diseqcCombo_);
    // combination follows the list position, as the interlock does, while diseqc holds the item's
    // value.
    e.combination = diseqcCombo_->currentIndex() == codes::kDiseqcCombination;
    e.committed = value(committedCombo_);
    e.uncommitted = value(uncommittedCombo_);
    e.order = value(combinationOrderCombo_);
    e.motor = value(motorCombo_);
    e.motorPosition = latin(motorPositionEdit_->text());
    return e;
}

satellites::TransponderEdit SatellitePage::transponderEdit() const
{
    satellites::TransponderEdit e;
    e.frequency = latin(tpFrequencyEdit_->text());
    e.nid = latin(tpNidEdit_->text());
    e.tid = latin(tpTidEdit_->text());
    e.symbolRate = latin(tpSymbolRateEdit_->text());
    e.fec = value(fecCombo_);
    e.pol = value(polCombo_);
    e.weFlag = latin(tpWeFlagEdit_->text());
    e.pilot = value(pilotCombo_);
    e.system = value(systemCombo_);
    e.modulation = value(modulationCombo_);
    // The transponder takes the satellite's position, whatever it shows.
    e.satellitePosition = latin(satPositionEdit_->text());
    // West also comes from the satellite's east/west choice, not from the disabled transponder
    // one.
    e.west = value(satEastWestCombo_) == 1;
    return e;
}

// The bool form: true means satellite records move, false that none do.
EditResult SatellitePage::runEdit(bool structural, const std::function<EditResult(SatelliteImages)> &edit)
{
    return runEdit(structural ? RecordMoves::Satellites : RecordMoves::None, edit);
}

EditResult SatellitePage::runEdit(RecordMoves moves, const std::function<EditResult(SatelliteImages)> &edit)
{
    // The document applies the function to its images and returns a change or a refusal. Refusals
    // are shown here, so callers only test whether result.change is empty.
    const auto result = document_.editSatellites(moves, edit);
    if (result.refused())
        prompter_.message(this, Prompter::Icon::Exclamation, QString::fromStdString(result.title),
                          QString::fromStdU16String(decodeName(result.refusal)));
    return result;
}

void SatellitePage::addSatellite()
{
    const auto edit = satelliteEdit();
    const auto result = runEdit(true, [&](SatelliteImages im) { return satellites::addSatellite(im, edit); });
    // The new satellite, the last one, is chosen.
    if (!result.change.empty())
        selectSatellite(satelliteModel_->rowCount() - 1);
}

void SatellitePage::updateSatellite()
{
    const int s = selectedSatellite();
    if (s < 0)
        return;
    const auto edit = satelliteEdit();
    // The update may leave a notice, shown once the satellite has been chosen again and its fields
    // refreshed.
    std::string notice;
    const auto result =
        runEdit(false, [&](SatelliteImages im) { return satellites::updateSatellite(im, s, edit, &notice); });
    // An empty change, whether refused or not, leaves the choice as it is.
    if (result.change.empty())
        return;
    selectSatellite(s);
    if (!notice.empty())
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          QString::fromStdString(notice));
}

void SatellitePage::deleteSatellite()
{
    const int s = selectedSatellite();
    if (s < 0)
        return;
    // Example: deleting row 4 of 5 leaves 4 rows, so min(4, 3) chooses row 3, the new last one.
    const auto result = runEdit(true, [&](SatelliteImages im) { return satellites::deleteSatellite(im, s); });
    // The satellite that moved into its place, or the new last one.
    if (!result.change.empty())
        selectSatellite(std::min(s, satelliteModel_->rowCount() - 1));
}

void SatellitePage::addTransponder()
{
    const int s = selectedSatellite();
    if (s < 0)
        return;
    const auto edit = transponderEdit();
    const auto result = runEdit(RecordMoves::Transponders,
                                [&](SatelliteImages im) { return satellites::addTransponder(im, s, edit); });
    // The satellite again, with its new last transponder chosen.
    if (!result.change.empty())
        selectSatellite(s);
}

void SatellitePage::updateTransponder()
{
    const int s = selectedSatellite();
    const int t = selectedTransponder();
    if (s < 0 || t < 0)
        return;
    const auto edit = transponderEdit();
    const auto result =
        runEdit(false, [&](SatelliteImages im) { return satellites::updateTransponder(im, s, t, edit); });
    if (result.change.empty())
        return;
    // Choosing the satellite again selects its last transponder; the edited one is then chosen in
    // its place.
    selectSatellite(s);
    selectTransponder(t);
}

void SatellitePage::deleteTransponder()
{
    const int s = selectedSatellite();
    const int t = selectedTransponder();
    if (s < 0 || t < 0)
        return;
    const auto result = runEdit(RecordMoves::Transponders,
                                [&](SatelliteImages im) { return satellites::deleteTransponder(im, s, t); });
    if (result.change.empty())
        return;
    // The transponder that moved into its place, or the new last one.
    selectSatellite(s);
    // Example: deleting transponder 2 of 3 leaves 2, so min(2, 1) chooses transponder 1.
    selectTransponder(std::min(t, transponderModel_->rowCount() - 1));
}

void SatellitePage::showFailure(const QString &title, const QString &text)
{
    // Only the title "Failure" gets the warning icon; other titles show a box without one.
    prompter_.message(this, title == QLatin1String("Failure") ? Prompter::Icon::Exclamation : Prompter::Icon::None,
                      title, text);
}

namespace {

// Reads a file chosen for the pair; the failure's message when it cannot.
std::optional<ByteImage> readChosen(const QString &path, QString *title, QString *text)
{
    QString error;
    // A read error keeps its error text, and an empty file counts as a failure as well.
    auto image = readWholeFile(path, &error);
    if (!image) {
        *title = QStringLiteral("Kestrovan");
        *text = error + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(path);
    } else if (image->empty()) {
        *title = QStringLiteral("Failure");
        *text = QStringLiteral("Error occured: Empty file !!!\r\n\r\n") + QDir::toNativeSeparators(path);
        // The empty image is dropped, so the caller gets nothing for both failures; the title
        // tells showFailure which icon to use.
        image.reset();
    }
    return image;
}

} // namespace

void SatellitePage::openSatelliteFiles()
{
    // Both files are read before either replaces what is loaded, so the
    // antenna records never meet satellites they do not belong to.
    const QString antPath =
        prompter_.openFileName(this, QStringLiteral("Open antenna_list.dat File"), programFolder(),
                               QStringLiteral("antenna_list.dat (antenna_list.dat)"), QString());
    // Only a path ending in the exact, case-sensitive antenna file name goes on; anything else
    // ends without a message.
    if (antPath.isEmpty() || !antPath.endsWith(QLatin1String(kAntennaFile), Qt::CaseSensitive))
        return;
    QString title, text;
    auto ant = readChosen(antPath, &title, &text);
    if (!ant) {
        showFailure(title, text);
        return;
    }
    const QString dvbsPath = prompter_.openFileName(this, QStringLiteral("Open DVBS.dat File"), programFolder(),
                                                    QStringLiteral("DVBS.dat (DVBS.dat)"), QString());
    // Cancelling the second dialog keeps the loaded files, although the first file has already
    // been read.
    if (dvbsPath.isEmpty() || !dvbsPath.endsWith(QLatin1String(kDvbsFile), Qt::CaseSensitive))
        return;
    auto dvbs = readChosen(dvbsPath, &title, &text);
    if (!dvbs) {
        showFailure(title, text);
        return;
    }
    // Both images are handed over in one call.
    document_.replaceSatelliteFiles(std::move(*dvbs), std::move(*ant));
    // The last satellite is chosen, as showNewSet does.
    selectSatellite(satelliteModel_->rowCount() - 1);
    // Files not read to their end are named once they show.
    SettingsSet damaged;
    // Only damage of these two files is kept for the warning.
    for (const auto &d : document_.set()->damage)
        if (d.file == kDvbsFile || d.file == kAntennaFile)
            damaged.damage.push_back(d);
    if (const auto warning = damageWarning(damaged); !warning.empty())
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          QString::fromStdU16String(decodeName(warning)));
}

void SatellitePage::saveSatelliteFiles()
{
    const QString path = prompter_.saveFileName(this, QStringLiteral("Select Location"), programFolder(),
                                                QStringLiteral(" (*.*)"), QStringLiteral("Name is not used"));
    if (path.isEmpty())
        return;
    const QDir folder = QFileInfo(path).absoluteDir();
    const auto *set = document_.set();
    if (!set)
        return;
    // DVBS.dat first; an image that holds no file leaves the folder's file
    // as it is.
    for (const char *file : {kDvbsFile, kAntennaFile}) {
        const auto image = imageToWrite(*set, file);
        if (!image)
            continue;
        const QString target = folder.filePath(QString::fromLatin1(file));
        QString error;
        // The first failed write stops the loop, so DVBS.dat may be written while antenna_list.dat
        // is not.
        if (!writeWholeFile(target, *image, &error)) {
            showFailure(QStringLiteral("Kestrovan"),
                        error + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(target));
            return;
        }
    }
}

KingOfSatChooser *SatellitePage::chooser() const
{
    return chooser_.data();
}

void SatellitePage::setPageLimits(const satellites::PageLimits &limits)
{
    pageLimits_ = limits;
    // The download and the single-page request both receive the same limits.
    download_->setLimits(limits);
    tpRequest_->setLimits(limits);
}

void SatellitePage::setImportRunning(bool running)
{
    importRunning_ = running;
    importBusyBar_->setRunning(running);
    if (running)
        importBusyBar_->setStep(BusyBar::kFast);
    // Nothing else changes the satellites while an import builds them.
    satelliteList_->setEnabled(!running);
    for (auto *b : {openSatFilesButton_, saveSatFilesButton_, deleteSatButton_, addSatButton_, updateSatButton_,
                    deleteTpButton_, addTpButton_, updateTpButton_, importXmlOldButton_, importXmlButton_,
                    importKingOfSatButton_, updateTpsFromKingOfSatButton_})
        b->setEnabled(!running);
    // Emitted at the end of every import, including one cancelled by stopImportsFor.
    if (!running)
        emit importStatusClosed();
}

void SatellitePage::stopImportsFor(const Change &change)
{
    // Only a change that is WholeSet and nothing else stops imports; a change naming other parts
    // as well does not.
    if (!change.has(Change::WholeSet) || change.parts != Change::WholeSet)
        return;
    // A new set: the chooser and a download were for the one before.
    if (chooser_)
        chooser_->close();
    if (download_->running() || tpRequest_->running()) {
        download_->cancel();
        tpRequest_->abort();
        setImportRunning(false);
    }
}

namespace {

// A whole file for an import, or the message of why there is none.
std::optional<QByteArray> readImportFile(const QString &path, QString *title, QString *text)
{
    QFile file(path);
    // A missing file and an empty one get the same "Empty file" message. The open made here also
    // serves the read below.
    if (!file.exists() || (file.open(QIODevice::ReadOnly) && file.size() == 0)) {
        *title = QStringLiteral("Failure");
        *text = QStringLiteral("Error occured: Empty file !!!\r\n\r\n") + QDir::toNativeSeparators(path);
        return std::nullopt;
    }
    // Reached when the file exists but did not open in the test above; it is tried once more to
    // get its error text.
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) {
        *title = QStringLiteral("Kestrovan");
        *text = file.errorString() + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(path);
        return std::nullopt;
    }
    return file.readAll();
}

QString fromName(const std::string &bytes)
{
    return QString::fromStdU16String(decodeName(bytes));
}

} // namespace

void SatellitePage::importSatellitesXml()
{
    // One import at a time.
    if (importRunning_)
        return;
    const QString path = prompter_.openFileName(this, QStringLiteral("Open satelite.xml File"), QString(),
                                                QStringLiteral("satellites.xml (*.xml)"), QString());
    // The file must be named exactly satellites.xml, case-sensitive.
    if (path.isEmpty() || !path.endsWith(QLatin1String("satellites.xml"), Qt::CaseSensitive))
        return;
    QString title, text;
    const auto file = readImportFile(path, &title, &text);
    if (!file) {
        showFailure(title, text);
        return;
    }
    setImportRunning(true);
    // The result is shared by the thread and the finished handler, so it lives as long as either
    // of them.
    auto result = std::make_shared<satellites::XmlSatellites>();
    // The thread gets its own copy of the bytes; only readSatellitesXml runs off the page's
    // thread.
    xmlReader_ = QThread::create([bytes = *file, result] { *result = satellites::readSatellitesXml(bytes); });
    // finished is delivered in the page's thread, where the reader is scheduled for deletion,
    // cleared and its result applied.
    connect(xmlReader_, &QThread::finished, this, [this, result] {
        xmlReader_->deleteLater();
        xmlReader_ = nullptr;
        xmlRead(*result);
    });
    xmlReader_->start();
}

void SatellitePage::xmlRead(const satellites::XmlSatellites &xml)
{
    // The busy state ends first, whatever the outcome.
    setImportRunning(false);
    if (!xml.error.empty()) {
        showFailure(QStringLiteral("Failure"), fromName(xml.error));
        return;
    }
    const auto result =
        runEdit(false, [&](SatelliteImages im) { return satellites::importSatellitesXml(im, xml); });
    if (result.change.empty())
        return;
    selectSatellite(satelliteModel_->rowCount() - 1);
    // Notes on what the file left out are shown after the import.
    const auto notes = satellites::importNotes(xml);
    if (!notes.empty())
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"), fromName(notes));
}

void SatellitePage::importSatellitesXmlOld()
{
    if (importRunning_)
        return;
    // Reads satellites.xml from the program folder without a dialog, and on the page's thread.
    const QString path = QDir(programFolder()).filePath(QStringLiteral("satellites.xml"));
    QString title, text;
    const auto file = readImportFile(path, &title, &text);
    if (!file) {
        showFailure(title, text);
        return;
    }
    const auto xml = satellites::readSatellitesXml(*file);
    if (!xml.error.empty()) {
        showFailure(QStringLiteral("Failure"), fromName(xml.error));
        return;
    }
    satellites::FieldImportReport report;
    // importThroughFields counts in report the transponders it skips.
    const auto result =
        runEdit(true, [&](SatelliteImages im) { return satellites::importThroughFields(im, xml, &report); });
    if (result.change.empty())
        return;
    // As after the last "Add TP": its satellite with its last transponder.
    selectSatellite(result.change.satellite);
    QStringList notes;
    if (const auto leftOut = satellites::importNotes(xml); !leftOut.empty())
        notes << fromName(leftOut);
    if (report.skipped > 0)
        notes << QStringLiteral("%1 transponders were not imported: their FEC, system or modulation is none of "
                                "the choices of the lists.")
                     .arg(report.skipped);
    if (!notes.isEmpty())
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          notes.join(QStringLiteral("\r\n\r\n")));
}

void SatellitePage::importFromKingOfSat()
{
    // Also refused while a chooser is open.
    if (importRunning_ || chooser_)
        return;
    const QString satList = QDir(programFolder()).filePath(QString::fromLatin1(satellites::kSatListFile));
    // A missing list file gets the same "Empty file" message as an empty one.
    if (!QFileInfo(satList).isFile()) {
        showFailure(QStringLiteral("Failure"),
                    QStringLiteral("Error occured: Empty file !!!\r\n\r\n") + QDir::toNativeSeparators(satList));
        return;
    }
    // lines holds the list file's entries and rows their display texts, in the same order, so one
    // row index picks both.
    const QStringList lines = satellites::readIniLines(satList);
    QStringList rows;
    for (const auto &line : lines)
        rows << satellites::rowText(line);
    const QString selection = QDir(programFolder()).filePath(QString::fromLatin1(satellites::kSelectionFile));
    QString error;
    // A missing selection file is first written empty, so readSelection has one to read.
    if (!QFileInfo::exists(selection) && !satellites::writeSelection(selection, {}, &error)) {
        showFailure(QStringLiteral("Kestrovan"), error + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(selection));
        return;
    }
    // The saved selection is read for as many rows as the list has.
    chooser_ = new KingOfSatChooser(rows, satellites::readSelection(selection, static_cast<int>(rows.size())), this);
    // The chooser acts on the lines it was opened with.
    connect(chooser_, &KingOfSatChooser::downloadRequested, this,
            [this, lines, rows](const std::vector<int> &chosen) { startDownload(lines, rows, chosen); });
    // open() returns at once; the download starts when the chooser asks for it.
    chooser_->open();
}

void SatellitePage::startDownload(const QStringList &lines, const QStringList &rows, const std::vector<int> &chosen)
{
    const QString selection = QDir(programFolder()).filePath(QString::fromLatin1(satellites::kSelectionFile));
    QString error;
    // A failed write of the selection is reported but does not stop the download.
    if (!satellites::writeSelection(selection, chosen, &error))
        showFailure(QStringLiteral("Kestrovan"), error + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(selection));
    // An empty choice only saves the empty selection.
    if (chosen.empty())
        return;
    std::vector<satellites::ChosenPage> pages;
    for (int row : chosen)
        pages.push_back({rows[row], lines[row]});
    setImportRunning(true);
    download_->start(std::move(pages));
}

void SatellitePage::downloaded(const satellites::DownloadResult &result)
{
    setImportRunning(false);
    // A refusal ends the import with its message and changes nothing.
    if (!result.refusal.isEmpty()) {
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"), result.refusal);
        return;
    }
    // The images are replaced only when a page arrived.
    if (!result.satellites.empty()) {
        const auto edit = runEdit(false, [&](SatelliteImages im) {
            return satellites::importSatellites(im, result.satellites);
        });
        if (!edit.change.empty())
            selectSatellite(satelliteModel_->rowCount() - 1);
    }
    QStringList notes = result.notes;
    // Failures come first; "Nothing was changed." is added only when no satellite arrived.
    if (!result.failures.isEmpty())
        notes.prepend(QStringLiteral("These satellites could not be downloaded from KingOfSat:\r\n\r\n")
                      + result.failures.join(QStringLiteral("\r\n"))
                      + (result.satellites.empty() ? QStringLiteral("\r\n\r\nNothing was changed.") : QString()));
    if (!notes.isEmpty())
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          notes.join(QStringLiteral("\r\n\r\n")));
}

void SatellitePage::updateTpsFromKingOfSat()
{
    const int s = selectedSatellite();
    if (importRunning_ || s < 0)
        return;
    // The satellite's page is the line whose position is the one shown.
    const QString label = satPositionEdit_->text() + satEastWestCombo_->currentText();
    const QStringList lines =
        satellites::readIniLines(QDir(programFolder()).filePath(QString::fromLatin1(satellites::kSatListFile)));
    const int line = satellites::lineOfPosition(lines, label);
    if (line < 0) {
        prompter_.message(this, Prompter::Icon::Critical, QStringLiteral("Kestrovan"),
                          QStringLiteral("Sorry, selected Satellite is not in KingOfSat Database !!!"));
        return;
    }
    // The name is taken now, as the list shows it, for the message if the download fails.
    const QString name = satelliteModel_->index(s, 0).data().toString();
    setImportRunning(true);
    emit importStatus(QStringLiteral("DL : ") + label);
    // Earlier connections are removed first, so the reply reaches only the handler for this
    // request, with this satellite's index and name.
    disconnect(tpRequest_, nullptr, this, nullptr);
    connect(tpRequest_, &satellites::PageRequest::finished, this,
            [this, s, name](const satellites::PageReply &reply) { tpsDownloaded(s, name, reply); });
    tpRequest_->fetch(lines[line]);
}

void SatellitePage::tpsDownloaded(int s, const QString &name, const satellites::PageReply &reply)
{
    setImportRunning(false);
    // The request's failure text stays unless the page arrived; then the parser's failure replaces
    // it.
    std::string failure = reply.failure.toStdString();
    std::optional<satellites::KingOfSatPage> page;
    if (reply.arrived) {
        auto parsed = satellites::parseKingOfSatPage(reply.text);
        page = std::move(parsed.page);
        failure = parsed.failure;
    }
    // No page, whether it did not arrive or could not be parsed, leaves the satellites as they
    // are.
    if (!page) {
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          QStringLiteral("Satellite : ") + name
                              + QStringLiteral(" - its transponders could not be downloaded from KingOfSat: ")
                              + QString::fromStdString(failure) + QStringLiteral(". Nothing was changed."));
        return;
    }
    // s is the index captured when the request started.
    const auto result =
        runEdit(RecordMoves::Transponders,
                [&](SatelliteImages im) { return satellites::replaceTransponders(im, s, page->transponders); });
    if (result.change.empty())
        return;
    // The success message reads the satellite's name again after the edit.
    prompter_.message(this, Prompter::Icon::None, QStringLiteral("Kestrovan"),
                      QStringLiteral("Satellite : ") + satelliteModel_->index(s, 0).data().toString()
                          + QStringLiteral(" - update successful."));
    selectSatellite(s);
    // A positive leftOut count is reported with the satellite's name, after the success message.
    if (page->leftOut > 0)
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          fromName(satellites::leftOutText({{encodeName(name.toStdU16String()), page->leftOut}})));
}

} // namespace kestrovan
