// The "Antenna" frame of the satellite page: the site (longitude, latitude,
// the stored record count) and the antenna record of the chosen satellite,
// with the fields that only count for some choices turned off otherwise.
#pragma once

#include "satellites/satellite_edits.h"
#include "satellites/satellite_texts.h"

#include <QGroupBox>

class QComboBox;
class QLineEdit;

namespace kestrovan {

class AntennaForm : public QGroupBox {
    Q_OBJECT
public:
    explicit AntennaForm(QWidget *parent = nullptr);

    void showSite(const satellites::SiteFields &site);
    void showRecord(const satellites::AntennaFields &record);
    // Back to the start: empty texts and the options' first choices, which
    // are also what a blank antenna record shows.
    void clearRecord();
    // The site and record fields as the editors take them.
    void fill(satellites::SatelliteEdit &edit) const;

private:
    // The interlocks: "LNB freq.:" only for "USER DEF.", "DiSEqC 1.2 P :"
    // only for "DiSEqC 1.2" (it goes back to 0 otherwise), the three switch
    // fields only for "Combination".
    void motorChanged();
    void updateDependentFields();

    QLineEdit *longitudeEdit_; // Text2
    QLineEdit *latitudeEdit_; // Text3
    QLineEdit *maxSatEdit_; // Text4
    QLineEdit *netIndexEdit_; // Text5
    QComboBox *nitSearchCombo_; // Combo1
    QLineEdit *tselEdit_; // Text6
    QComboBox *lnbTypeCombo_; // Combo2
    QLineEdit *lnbFreqEdit_; // Text7
    QComboBox *powerCombo_; // Combo3
    QComboBox *tone22kCombo_; // Combo4
    QComboBox *switch12vCombo_; // Combo5
    QComboBox *diseqcCombo_; // Combo6
    QComboBox *committedCombo_; // Combo18
    QComboBox *uncommittedCombo_; // Combo19
    QComboBox *combinationOrderCombo_; // Combo20
    QComboBox *motorCombo_; // Combo7
    QLineEdit *motorPositionEdit_; // Text8
};

} // namespace kestrovan
