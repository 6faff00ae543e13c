/*
 * The transponder frame's widgets: the constructor creates one edit or option combo per tuning
 * value and lays them out in a form, showTransponder fills them from a transponder's fields, clear
 * empties them, and edit reads them back for the editors. The position and its east/west side are
 * only shown here; edit leaves them out, and the satellite form supplies the position instead.
 */
#include "ui/satellites/transponder_form.h"

#include "core/code_tables.h"
#include "ui/control_ids.h"
#include "ui/satellites/satellite_fields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace kestrovan {

using namespace fields;

TransponderForm::TransponderForm(QWidget *parent) : QGroupBox(QStringLiteral("Transponder"), parent)
{
    setObjectName(ids::transponderFrame);
    frequencyEdit_ = field(ids::tpFrequency);
    nidEdit_ = field(ids::tpNid);
    tidEdit_ = field(ids::tpTid);
    symbolRateEdit_ = field(ids::tpSymbolRate);
    // The combos are built from the code tables, and showTransponder and edit reach them through
    // choose and value rather than through the combo text.
    fecCombo_ = optionCombo(ids::tpFec, codes::kFec);
    polCombo_ = optionCombo(ids::tpPolarisation, codes::kPolarisation);
    pilotCombo_ = optionCombo(ids::tpPilot, codes::kPilot);
    systemCombo_ = optionCombo(ids::tpSystem, codes::kSystem);
    modulationCombo_ = optionCombo(ids::tpModulation, codes::kModulation);
    weFlagEdit_ = field(ids::tpWeFlag);
    // The position is the satellite's: shown, not edited here.
    positionEdit_ = displayField(ids::tpPosition);
    eastWestCombo_ = optionCombo(ids::tpEastWest, codes::kEastWest);
    // Disabled like the display-only position field beside it, so the east/west side cannot be
    // changed here either; edit never reads it.
    eastWestCombo_->setEnabled(false);

    auto *form = fieldForm(this);
    form->addRow(QStringLiteral("Freq :"), frequencyEdit_);
    form->addRow(QStringLiteral("NID :"), nidEdit_);
    form->addRow(QStringLiteral("TID :"), tidEdit_);
    form->addRow(QStringLiteral("SR :"), symbolRateEdit_);
    form->addRow(QStringLiteral("FEC :"), fecCombo_);
    form->addRow(QStringLiteral("Pol. :"), polCombo_);
    form->addRow(QStringLiteral("Pilot :"), pilotCombo_);
    form->addRow(QStringLiteral("Mod.Sys. :"), systemCombo_);
    form->addRow(QStringLiteral("Mod.Type :"), modulationCombo_);
    form->addRow(QStringLiteral("we flag :"), weFlagEdit_);
    // Position and its east/west side share one row of the form.
    form->addRow(QStringLiteral("Position :"), positionRow(positionEdit_, eastWestCombo_));
}

// Every field is overwritten, so nothing of a transponder shown before remains.
void TransponderForm::showTransponder(const satellites::TransponderFields &f)
{
    nidEdit_->setText(shown(f.nid));
    tidEdit_->setText(shown(f.tid));
    symbolRateEdit_->setText(shown(f.symbolRate));
    choose(fecCombo_, f.fec);
    choose(polCombo_, f.pol);
    weFlagEdit_->setText(shown(f.weFlag));
    choose(pilotCombo_, f.pilot);
    positionEdit_->setText(shown(f.position));
    choose(eastWestCombo_, f.eastWest);
    choose(systemCombo_, f.system);
    choose(modulationCombo_, f.modulation);
    frequencyEdit_->setText(shown(f.frequency));
}

// Covers all six edits and all six combos, the display-only position pair included, so no value of
// an earlier transponder is left behind.
void TransponderForm::clear()
{
    for (auto *edit : {frequencyEdit_, nidEdit_, tidEdit_, symbolRateEdit_, weFlagEdit_, positionEdit_})
        edit->clear();
    for (auto *combo : {fecCombo_, polCombo_, pilotCombo_, systemCombo_, modulationCombo_, eastWestCombo_})
        reset(combo);
}

// Reads the ten tuning values back through typed and value; position and east/west stay as a
// default-constructed TransponderEdit has them.
satellites::TransponderEdit TransponderForm::edit() const
{
    satellites::TransponderEdit e;
    e.frequency = typed(frequencyEdit_->text());
    e.nid = typed(nidEdit_->text());
    e.tid = typed(tidEdit_->text());
    e.symbolRate = typed(symbolRateEdit_->text());
    e.fec = value(fecCombo_);
    e.pol = value(polCombo_);
    e.weFlag = typed(weFlagEdit_->text());
    e.pilot = value(pilotCombo_);
    e.system = value(systemCombo_);
    e.modulation = value(modulationCombo_);
    return e;
}

} // namespace kestrovan
