// The "Satellite" frame of the satellite page: the chosen satellite's name
// and position.
#pragma once

#include "satellites/satellite_edits.h"
#include "satellites/satellite_texts.h"

#include <QGroupBox>

class QComboBox;
class QLineEdit;

namespace kestrovan {

class SatelliteForm : public QGroupBox {
    Q_OBJECT
public:
    explicit SatelliteForm(QWidget *parent = nullptr);

    void showSatellite(const satellites::SatelliteFields &satellite);
    void clear();
    // The name and position as the editors take them.
    void fill(satellites::SatelliteEdit &edit) const;
    // A transponder takes the satellite's position, whatever it shows.
    void fillPosition(satellites::TransponderEdit &edit) const;
    // The position as KingOfSat names it: "19.2E".
    QString positionLabel() const;

private:
    QLineEdit *nameEdit_; // Text9
    QLineEdit *positionEdit_; // Text10
    QComboBox *eastWestCombo_; // Combo8
};

} // namespace kestrovan
