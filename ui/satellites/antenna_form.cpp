/*
 * Builds the antenna group box from the shared field helpers and lays its caption and field pairs
 * out on a four-column grid. Data moves both ways: showSite and showRecord copy stored texts and
 * choices in, clearRecord resets them, and fill copies every field back out into a satellite edit.
 * The enabled state of the LNB frequency, the motor position and the three switch lists follows
 * the current list positions. updateDependentFields recomputes it after each load or clear, and
 * the combo signals call it on every index change, including changes made by the loading code
 * itself.
 */
#include "ui/satellites/antenna_form.h"

#include "core/code_tables.h"
#include "ui/control_ids.h"
#include "ui/satellites/satellite_fields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace kestrovan {

using namespace fields;

namespace {

// "Power :" starts on "On"; every other option list on its first item.
constexpr int kPowerStart = 1;
// The user-defined item's list position is one below its code constant; for example, a code
// constant of 5 would make item 4 the one that enables the frequency field.
constexpr int kLnbUserDefinedItem = codes::kLnbUserDefined - 1;
// The position of the "DiSEqC 1.2" item in the motor list, which motorChanged and
// updateDependentFields both compare against.
constexpr int kMotorDiseqc12Item = 1;

} // namespace

AntennaForm::AntennaForm(QWidget *parent) : QGroupBox(QStringLiteral("Antenna"), parent)
{
    setObjectName(ids::antennaFrame);
    longitudeEdit_ = field(ids::longitude);
    latitudeEdit_ = field(ids::latitude);
    maxSatEdit_ = displayField(ids::maxSatellites);
    netIndexEdit_ = displayField(ids::netIndex);
    nitSearchCombo_ = optionCombo(ids::nitSearch, codes::kOnOff);
    tselEdit_ = field(ids::tsel);
    lnbTypeCombo_ = optionCombo(ids::lnbType, codes::kLnbType);
    lnbFreqEdit_ = field(ids::lnbFrequency);
    powerCombo_ = optionCombo(ids::power, codes::kOnOff);
    // This is set before the signals are connected, so it runs no interlock; clearRecord resets
    // power to the same item.
    powerCombo_->setCurrentIndex(kPowerStart);
    tone22kCombo_ = optionCombo(ids::tone22k, codes::kOnOff);
    switch12vCombo_ = optionCombo(ids::switch12v, codes::kSwitch12V);
    diseqcCombo_ = optionCombo(ids::diseqc, codes::kDiseqc);
    committedCombo_ = optionCombo(ids::committedSwitch, codes::kCommittedSwitch);
    committedCombo_->setToolTip(QStringLiteral("Committed switch"));
    uncommittedCombo_ = optionCombo(ids::uncommittedSwitch, codes::kUncommittedSwitch);
    uncommittedCombo_->setToolTip(QStringLiteral("Uncommitted switch"));
    combinationOrderCombo_ = optionCombo(ids::combinationOrder, codes::kCombinationOrder);
    combinationOrderCombo_->setToolTip(QStringLiteral("Order of the two switches"));
    motorCombo_ = optionCombo(ids::motor, codes::kMotor);
    motorPositionEdit_ = field(ids::motorPosition);

    // Label and field pairs, two to a row where they are short.
    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(5);
    grid->setHorizontalSpacing(4);
    // Columns 1 and 3 hold fields and share the spare width, while the caption columns 0 and 2
    // keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    int row = 0;
    // Puts one caption and field in columns 0 and 1 and another pair in columns 2 and 3, then
    // moves to the next row.
    auto pair = [&](const char *leftText, QWidget *left, const char *rightText, QWidget *right) {
        grid->addWidget(fieldLabel(leftText), row, 0);
        grid->addWidget(left, row, 1);
        grid->addWidget(fieldLabel(rightText), row, 2);
        grid->addWidget(right, row, 3);
        ++row;
    };
    // Puts a caption in column 0 and its field across columns 1 to 3.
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
    // The three switch lists share one row across all four columns, with the order list taking
    // twice the width of each switch.
    grid->addLayout(switches, row++, 0, 1, 4);
    wide("Motor Setting :", motorCombo_);
    wide("DiSEqC 1.2 P :", motorPositionEdit_);
    // Stretching the empty row below the last one keeps the rows packed at the top when the frame
    // is taller than it needs to be.
    grid->setRowStretch(row, 1);
    lnbFreqEdit_->setToolTip(QStringLiteral("Used with the LNB type \"USER DEF.\" only"));

    // The interlocks run on every change of the choice, the program's too.
    connect(lnbTypeCombo_, &QComboBox::currentIndexChanged, this, &AntennaForm::updateDependentFields);
    // The motor list goes through motorChanged, which may zero the position before the interlocks
    // run.
    connect(motorCombo_, &QComboBox::currentIndexChanged, this, &AntennaForm::motorChanged);
    connect(diseqcCombo_, &QComboBox::currentIndexChanged, this, &AntennaForm::updateDependentFields);
    // Sets the enabled states for the starting choices, since no index change has fired yet.
    updateDependentFields();
}

void AntennaForm::showSite(const satellites::SiteFields &site)
{
    longitudeEdit_->setText(shown(site.longitude));
    latitudeEdit_->setText(shown(site.latitude));
    maxSatEdit_->setText(shown(site.maxSat));
}

void AntennaForm::showRecord(const satellites::AntennaFields &f)
{
    netIndexEdit_->setText(shown(f.netIndex));
    choose(nitSearchCombo_, f.nitSearch);
    tselEdit_->setText(shown(f.tsel));
    choose(lnbTypeCombo_, f.lnbType);
    lnbFreqEdit_->setText(shown(f.lnbFreq));
    choose(powerCombo_, f.power);
    choose(tone22kCombo_, f.tone22k);
    choose(switch12vCombo_, f.switch12v);
    choose(diseqcCombo_, f.diseqc);
    choose(motorCombo_, f.motor);
    choose(committedCombo_, f.committed);
    choose(uncommittedCombo_, f.uncommitted);
    choose(combinationOrderCombo_, f.order);
    // Choosing the motor above may fire motorChanged, which writes "0" into the position field.
    // The stored position is written after that, so it is not lost.
    motorPositionEdit_->setText(shown(f.motorPosition));
    updateDependentFields();
}

void AntennaForm::clearRecord()
{
    for (auto *combo : {nitSearchCombo_, lnbTypeCombo_, tone22kCombo_, switch12vCombo_, diseqcCombo_, committedCombo_,
                        uncommittedCombo_, combinationOrderCombo_, motorCombo_})
        reset(combo);
    // Power goes back to its start item rather than the first item, matching the constructor.
    reset(powerCombo_, kPowerStart);
    // The texts are cleared after the lists are reset, so a "0" that motorChanged wrote during the
    // motor reset ends up empty.
    for (auto *edit : {netIndexEdit_, tselEdit_, lnbFreqEdit_, motorPositionEdit_})
        edit->clear();
    // Removing an extra item can change the current positions, so the enabled states are worked
    // out again.
    updateDependentFields();
}

void AntennaForm::fill(satellites::SatelliteEdit &e) const
{
    // Texts go out unconverted. Each list gives the data of its current item: the list position
    // for a listed item, or the stored value for an extra item.
    e.longitude = typed(longitudeEdit_->text());
    e.latitude = typed(latitudeEdit_->text());
    e.nitSearch = value(nitSearchCombo_);
    e.tsel = typed(tselEdit_->text());
    e.lnbType = value(lnbTypeCombo_);
    e.lnbFreq = typed(lnbFreqEdit_->text());
    e.power = value(powerCombo_);
    e.tone22k = value(tone22kCombo_);
    e.switch12v = value(switch12vCombo_);
    e.diseqc = value(diseqcCombo_);
    // Combination is tested by list position, so an extra item past the list never counts as it.
    e.combination = diseqcCombo_->currentIndex() == codes::kDiseqcCombination;
    e.committed = value(committedCombo_);
    e.uncommitted = value(uncommittedCombo_);
    e.order = value(combinationOrderCombo_);
    e.motor = value(motorCombo_);
    e.motorPosition = typed(motorPositionEdit_->text());
}

// Any motor item other than "DiSEqC 1.2", including an extra item for an out-of-list code, sets
// the position text to "0" and then reruns the interlocks.
void AntennaForm::motorChanged()
{
    // A stored motor position means something for "DiSEqC 1.2" only.
    if (motorCombo_->currentIndex() != kMotorDiseqc12Item)
        motorPositionEdit_->setText(QStringLiteral("0"));
    updateDependentFields();
}

// Each test looks at the list position only; a stored code of its own
// (after the list) is none of the choices tested.
void AntennaForm::updateDependentFields()
{
    // With the user-defined item chosen, the frequency field can be edited. Any other position, an
    // extra item included, disables the field but keeps its text.
    lnbFreqEdit_->setEnabled(lnbTypeCombo_->currentIndex() == kLnbUserDefinedItem);
    motorPositionEdit_->setEnabled(motorCombo_->currentIndex() == kMotorDiseqc12Item);
    const bool combination = diseqcCombo_->currentIndex() == codes::kDiseqcCombination;
    committedCombo_->setEnabled(combination);
    uncommittedCombo_->setEnabled(combination);
    combinationOrderCombo_->setEnabled(combination);
}

} // namespace kestrovan
