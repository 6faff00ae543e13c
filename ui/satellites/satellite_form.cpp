/*
 * Builds the satellite group box with a name field and a position row made of a degrees field and
 * an east/west list. It shows a satellite's fields and writes them into satellite or transponder
 * edits. The name passes through the name-text conversion, while the position stays plain text.
 */
#include "ui/satellites/satellite_form.h"

#include "core/code_tables.h"
#include "text/name_text.h"
#include "ui/control_ids.h"
#include "ui/satellites/satellite_fields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace kestrovan {

using namespace fields;

SatelliteForm::SatelliteForm(QWidget *parent) : QGroupBox(QStringLiteral("Satellite"), parent)
{
    setObjectName(ids::satelliteFrame);
    nameEdit_ = field(ids::satelliteName);
    positionEdit_ = field(ids::satellitePosition);
    eastWestCombo_ = optionCombo(ids::satelliteEastWest, codes::kEastWest);
    auto *form = fieldForm(this);
    form->addRow(QStringLiteral("Name :"), nameEdit_);
    form->addRow(QStringLiteral("Position :"), positionRow(positionEdit_, eastWestCombo_));
}

void SatelliteForm::showSatellite(const satellites::SatelliteFields &satellite)
{
    nameEdit_->setText(nameText(satellite.name));
    positionEdit_->setText(shown(satellite.position));
    choose(eastWestCombo_, satellite.eastWest);
}

void SatelliteForm::clear()
{
    nameEdit_->clear();
    positionEdit_->clear();
    reset(eastWestCombo_);
}

void SatelliteForm::fill(satellites::SatelliteEdit &e) const
{
    e.name = nameBytes(nameEdit_->text());
    e.position = typed(positionEdit_->text());
    // Position 1 of the east/west list counts as west.
    e.west = value(eastWestCombo_) == 1;
}

void SatelliteForm::fillPosition(satellites::TransponderEdit &e) const
{
    e.satellitePosition = typed(positionEdit_->text());
    e.west = value(eastWestCombo_) == 1;
}

// Joins the position text and the current list text with nothing between them, so "19.2" and "E"
// give "19.2E".
QString SatelliteForm::positionLabel() const { return positionEdit_->text() + eastWestCombo_->currentText(); }

} // namespace kestrovan
