#include "satellite_page.h"

#include "core/code_tables.h"
#include "core/names.h"
#include "satellites/satellite_models.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string_view>

namespace kestrovan {

namespace {

// "Power :" starts on "On"; every other option list on its first item.
constexpr int kPowerStart = 1;

template <std::size_t N>
QComboBox *optionCombo(const char *objectName, const std::array<std::string_view, N> &items)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(objectName));
    for (const auto item : items)
        combo->addItem(QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size())));
    combo->setCurrentIndex(0);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(3);
    return combo;
}

QLineEdit *field(const char *objectName)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setMinimumWidth(40);
    return edit;
}

QLineEdit *displayField(const char *objectName)
{
    auto *edit = field(objectName);
    edit->setReadOnly(true);
    return edit;
}

QLabel *fieldLabel(const char *text)
{
    return new QLabel(QString::fromLatin1(text));
}

QGroupBox *frame(const char *objectName, const QString &title)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(QString::fromLatin1(objectName));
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

// Shows a choice; a code outside the list chooses nothing.
void choose(QComboBox *combo, const satellites::Choice &choice)
{
    combo->setCurrentIndex(choice.index < combo->count() ? choice.index : -1);
}

int selectedRow(const QListView *list)
{
    const auto rows = list->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void selectRow(QListView *list, int row)
{
    if (row < 0 || row >= list->model()->rowCount()) {
        list->selectionModel()->clear();
        return;
    }
    const auto index = list->model()->index(row, 0);
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list->scrollTo(index);
}

} // namespace

SatellitePage::SatellitePage(Document &document, QWidget *parent) : QWidget(parent), document_(document)
{
    satelliteModel_ = new satellites::SatelliteListModel(document_, this);
    transponderModel_ = new satellites::TransponderListModel(document_, this);
    // The field frames share the width with the lists up to their natural
    // width; a wider window gives the rest to the lists.
    auto *antennaFrame = buildAntennaFrame();
    auto *satelliteFrame = buildSatelliteFrame();
    auto *transponderFrame = buildTransponderFrame();
    antennaFrame->setMaximumWidth(antennaFrame->sizeHint().width());
    const int rightWidth = std::max(satelliteFrame->sizeHint().width(), transponderFrame->sizeHint().width());
    satelliteFrame->setMaximumWidth(rightWidth);
    transponderFrame->setMaximumWidth(rightWidth);

    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->setSpacing(6);
    page->addWidget(buildListFrame(), 38);
    page->addWidget(antennaFrame, 34);
    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(satelliteFrame);
    right->addWidget(transponderFrame, 1);
    page->addLayout(right, 28);

    // The column of the file and import buttons; it stays out of the way
    // until it holds any.
    auto *buttonColumn = new QFrame;
    buttonColumn->setObjectName("Frame8");
    buttonColumn->hide();
    page->addWidget(buttonColumn);

    connect(satelliteList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!filling_)
            showSatellite(selectedSatellite());
    });
    connect(transponderList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!filling_)
            showTransponder(selectedTransponder());
    });
    connect(diseqcCombo_, &QComboBox::currentIndexChanged, this, &SatellitePage::updateSwitchFields);
    updateSwitchFields();

    subscription_ = document_.subscribe([this](const Change &change) {
        if (change.has(Change::WholeSet))
            showNewSet();
        else if (change.has(Change::Satellites) || change.has(Change::Antenna))
            showChanges(change);
    });
    showNewSet();
}

QWidget *SatellitePage::buildListFrame()
{
    auto *box = frame("Frame2", QString());

    satelliteList_ = new QListView;
    satelliteList_->setObjectName("List3");
    satelliteList_->setModel(satelliteModel_);
    transponderList_ = new QListView;
    transponderList_->setObjectName("List5");
    transponderList_->setModel(transponderModel_);
    for (auto *list : {satelliteList_, transponderList_}) {
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
    }
    // Room for a usual satellite name and a frequency beside the scroll bar.
    const auto &metrics = satelliteList_->fontMetrics();
    satelliteList_->setMinimumWidth(metrics.horizontalAdvance(QString(20, u'x')));
    transponderList_->setMinimumWidth(metrics.horizontalAdvance(QString(12, u'0')));
    satCountLabel_ = new QLabel("0");
    satCountLabel_->setObjectName("Label1");
    satCountLabel_->setToolTip("Number of satellites, or the index of the chosen one");
    tpCountLabel_ = new QLabel("0");
    tpCountLabel_->setObjectName("Label4");
    tpCountLabel_->setToolTip("Number of transponders of the chosen satellite");

    auto column = [](const char *title, QLabel *count, QListView *list) {
        auto *heading = new QHBoxLayout;
        auto *caption = new QLabel(QString::fromLatin1(title));
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        heading->addWidget(caption);
        heading->addStretch();
        heading->addWidget(count);
        auto *layout = new QVBoxLayout;
        layout->setSpacing(3);
        layout->addLayout(heading);
        layout->addWidget(list, 1);
        return layout;
    };
    auto *lists = new QHBoxLayout;
    lists->addLayout(column("Satellites", satCountLabel_, satelliteList_), 3);
    lists->addLayout(column("Transponders", tpCountLabel_, transponderList_), 2);

    listButtons_ = new QVBoxLayout;
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(lists, 1);
    layout->addLayout(listButtons_);
    return box;
}

QWidget *SatellitePage::buildAntennaFrame()
{
    auto *box = frame("Frame3", "Antenna");

    longitudeEdit_ = field("Text2");
    latitudeEdit_ = field("Text3");
    maxSatEdit_ = displayField("Text4");
    netIndexEdit_ = displayField("Text5");
    nitSearchCombo_ = optionCombo("Combo1", codes::kOnOff);
    tselEdit_ = field("Text6");
    lnbTypeCombo_ = optionCombo("Combo2", codes::kLnbType);
    lnbFreqEdit_ = field("Text7");
    powerCombo_ = optionCombo("Combo3", codes::kOnOff);
    powerCombo_->setCurrentIndex(kPowerStart);
    tone22kCombo_ = optionCombo("Combo4", codes::kOnOff);
    switch12vCombo_ = optionCombo("Combo5", codes::kSwitch12V);
    diseqcCombo_ = optionCombo("Combo6", codes::kDiseqc);
    committedCombo_ = optionCombo("Combo18", codes::kCommittedSwitch);
    committedCombo_->setToolTip("Committed switch");
    uncommittedCombo_ = optionCombo("Combo19", codes::kUncommittedSwitch);
    uncommittedCombo_->setToolTip("Uncommitted switch");
    combinationOrderCombo_ = optionCombo("Combo20", codes::kCombinationOrder);
    combinationOrderCombo_->setToolTip("Order of the two switches");
    motorCombo_ = optionCombo("Combo7", codes::kMotor);
    motorPositionEdit_ = field("Text8");

    // Label and field pairs, two to a row where they are short.
    auto *grid = new QGridLayout(box);
    grid->setVerticalSpacing(5);
    grid->setHorizontalSpacing(4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    int row = 0;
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
    grid->addLayout(switches, row++, 0, 1, 4);
    wide("Motor Setting :", motorCombo_);
    wide("DiSEqC 1.2 P :", motorPositionEdit_);
    grid->setRowStretch(row, 1);
    return box;
}

QWidget *SatellitePage::buildSatelliteFrame()
{
    auto *box = frame("Frame1", "Satellite");
    satNameEdit_ = field("Text9");
    satPositionEdit_ = field("Text10");
    satEastWestCombo_ = optionCombo("Combo8", codes::kEastWest);
    auto *form = fieldForm(box);
    form->addRow("Name :", satNameEdit_);
    form->addRow("Position :", positionRow(satPositionEdit_, satEastWestCombo_));
    return box;
}

QWidget *SatellitePage::buildTransponderFrame()
{
    auto *box = frame("Frame4", "Transponder");
    tpFrequencyEdit_ = field("Text16");
    tpNidEdit_ = field("Text11");
    tpTidEdit_ = field("Text12");
    tpSymbolRateEdit_ = field("Text13");
    fecCombo_ = optionCombo("Combo9", codes::kFec);
    polCombo_ = optionCombo("Combo10", codes::kPolarisation);
    pilotCombo_ = optionCombo("Combo11", codes::kPilot);
    systemCombo_ = optionCombo("Combo12", codes::kSystem);
    modulationCombo_ = optionCombo("Combo13", codes::kModulation);
    tpWeFlagEdit_ = field("Text14");
    // The position is the satellite's: shown, not edited here.
    tpPositionEdit_ = displayField("Text15");
    tpEastWestCombo_ = optionCombo("Combo14", codes::kEastWest);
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

const dvbs::Satellite *SatellitePage::satellite(int s) const
{
    const auto *set = document_.set();
    if (!set || !set->hasDvbs || s < 0 || static_cast<std::size_t>(s) >= set->satellites.satellites.size())
        return nullptr;
    return &set->satellites.satellites[static_cast<std::size_t>(s)];
}

void SatellitePage::showNewSet()
{
    filling_ = true;
    satelliteList_->selectionModel()->clear();
    transponderModel_->setSatellite(-1);
    filling_ = false;
    showSite();
    clearSatelliteFields();
    clearAntennaRecord();
    clearTransponderFields();
    // The last satellite comes up chosen, with its antenna settings.
    const int count = satelliteModel_->rowCount();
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
    int s = change.satellite >= 0 ? change.satellite : satelliteList_->currentIndex().row();
    if (s >= satelliteModel_->rowCount())
        s = satelliteModel_->rowCount() - 1;
    showSite();
    filling_ = true;
    selectRow(satelliteList_, s);
    filling_ = false;
    showSatellite(s);
    if (transponder >= 0 && transponder < transponderModel_->rowCount() && change.satellite < 0)
        selectRow(transponderList_, transponder);
}

void SatellitePage::showSite()
{
    // The site position belongs to antenna_list.dat, with or without DVBS.dat.
    const auto *set = document_.set();
    const bool hasAntenna = set && set->hasAnt;
    const auto site = hasAntenna ? satellites::siteFields(set->antenna) : satellites::SiteFields{};
    longitudeEdit_->setText(text(site.longitude));
    latitudeEdit_->setText(text(site.latitude));
    maxSatEdit_->setText(text(site.maxSat));
}

void SatellitePage::selectSatellite(int index)
{
    if (index < 0 || index >= satelliteModel_->rowCount())
        index = -1;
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

QStringList SatellitePage::statusTexts() const
{
    return {QStringLiteral("Satellites  : %1").arg(satelliteModel_->rowCount()),
            QStringLiteral("Sat.Index : %1").arg(selectedSatellite()),
            QStringLiteral("Transponders : %1").arg(transponderModel_->rowCount())};
}

void SatellitePage::showSatellite(int s)
{
    filling_ = true;
    transponderModel_->setSatellite(s);
    filling_ = false;
    const auto *sat = satellite(s);
    if (!sat) {
        clearSatelliteFields();
        clearAntennaRecord();
        clearTransponderFields();
        satCountLabel_->setText(number(satelliteModel_->rowCount()));
        tpCountLabel_->setText(number(0));
        announceStatus();
        return;
    }
    satCountLabel_->setText(number(s));
    // Antenna record s belongs to satellite s.
    const auto *set = document_.set();
    if (set->hasAnt && static_cast<std::size_t>(s) < set->antenna.records.size())
        showAntennaRecord(satellites::antennaFields(set->antenna.records[static_cast<std::size_t>(s)]));
    else
        clearAntennaRecord();
    const auto fields = satellites::satelliteFields(*sat);
    satNameEdit_->setText(QString::fromStdU16String(decodeName(fields.name)));
    satPositionEdit_->setText(text(fields.position));
    choose(satEastWestCombo_, fields.eastWest);

    if (transponderModel_->rowCount() > 0)
        selectRow(transponderList_, transponderModel_->rowCount() - 1);
    else
        showTransponder(-1);
    announceStatus();
}

void SatellitePage::showTransponder(int t)
{
    tpCountLabel_->setText(number(transponderModel_->rowCount()));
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
    updateSwitchFields();
}

// Back to the start: empty texts and the options' first choices, which are
// also what a blank antenna record shows.
void SatellitePage::clearAntennaRecord()
{
    for (auto *edit : {netIndexEdit_, tselEdit_, lnbFreqEdit_, motorPositionEdit_})
        edit->clear();
    for (auto *combo : {nitSearchCombo_, lnbTypeCombo_, tone22kCombo_, switch12vCombo_, diseqcCombo_,
                        committedCombo_, uncommittedCombo_, combinationOrderCombo_, motorCombo_})
        combo->setCurrentIndex(0);
    powerCombo_->setCurrentIndex(kPowerStart);
    updateSwitchFields();
}

void SatellitePage::clearSatelliteFields()
{
    satNameEdit_->clear();
    satPositionEdit_->clear();
    satEastWestCombo_->setCurrentIndex(0);
}

void SatellitePage::clearTransponderFields()
{
    for (auto *edit : {tpFrequencyEdit_, tpNidEdit_, tpTidEdit_, tpSymbolRateEdit_, tpWeFlagEdit_,
                       tpPositionEdit_})
        edit->clear();
    for (auto *combo : {fecCombo_, polCombo_, pilotCombo_, systemCombo_, modulationCombo_, tpEastWestCombo_})
        combo->setCurrentIndex(0);
}

// The two switches and their order make sense only for "Combination".
void SatellitePage::updateSwitchFields()
{
    const bool combination = diseqcCombo_->currentIndex() == codes::kDiseqcCombination;
    committedCombo_->setEnabled(combination);
    uncommittedCombo_->setEnabled(combination);
    combinationOrderCombo_->setEnabled(combination);
}

void SatellitePage::announceStatus()
{
    const auto texts = statusTexts();
    emit statusTextsChanged(texts[0], texts[1], texts[2]);
}

} // namespace kestrovan
