// The "Transponder" frame of the satellite page: the chosen transponder's
// tuning, and the satellite's position it takes (shown, not edited here).
#pragma once

#include "satellites/satellite_edits.h"
#include "satellites/satellite_texts.h"

#include <QGroupBox>

class QComboBox;
class QLineEdit;

namespace kestrovan {

class TransponderForm : public QGroupBox {
    Q_OBJECT
public:
    explicit TransponderForm(QWidget *parent = nullptr);

    void showTransponder(const satellites::TransponderFields &transponder);
    void clear();
    // The tuning as the editors take it; the position is the satellite's
    // (SatelliteForm::fillPosition).
    satellites::TransponderEdit edit() const;

private:
    QLineEdit *frequencyEdit_; // Text16
    QLineEdit *nidEdit_; // Text11
    QLineEdit *tidEdit_; // Text12
    QLineEdit *symbolRateEdit_; // Text13
    QComboBox *fecCombo_; // Combo9
    QComboBox *polCombo_; // Combo10
    QComboBox *pilotCombo_; // Combo11
    QComboBox *systemCombo_; // Combo12
    QComboBox *modulationCombo_; // Combo13
    QLineEdit *weFlagEdit_; // Text14
    QLineEdit *positionEdit_; // Text15
    QComboBox *eastWestCombo_; // Combo14
};

} // namespace kestrovan
