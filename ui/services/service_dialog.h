// The service properties dialog: one service as a column of labelled
// fields, the code lists of its type, polarisation and stream types, and its
// flag boxes. It holds the service it was opened for and hands its values
// back on OK; it writes nothing itself.
#pragma once

#include "core/service_list.h"
#include "services/service_edit.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kestrovan {

class ImageButton;

class ServicePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // The code lists, in their order: the text shown and the code written.
    struct Code {
        const char *text;
        int code;
    };
    static const std::array<Code, 5> kVideoCodes;
    static const std::array<Code, 8> kAudioCodes;
    // At most this many satellites are listed.
    static constexpr std::size_t kMaxSatellites = 256;

    explicit ServicePropertiesDialog(QWidget *parent = nullptr);

    // Fills every field from a service row; `satellites` are the satellite
    // names by satellite number.
    void fill(const ServiceList &list, const ServiceRow &row, const std::vector<std::string> &satellites);

    // The service the dialog was opened for.
    const services::ServiceTarget &target() const { return target_; }
    // What the fields, lists and boxes hold now.
    services::ServiceValues values() const;
    // The flags value the boxes compose.
    int flags() const;
    // Puts the focus on the field a refusal names.
    void focusField(services::ServiceField field);

signals:
    // OK was pressed: the owner writes the values back and closes the
    // dialog, or refuses them and leaves it open.
    void applyRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setIpRow(bool ip);
    void showFlags(int flags);

    services::ServiceTarget target_;
    bool ip_ = false;
    QString videoCode_;
    QString audioCode_;

    std::array<QLabel *, 18> captions_{}; // Text100(0..17)
    QLineEdit *name_; // Text1
    QLineEdit *countryId_; // Text2
    QLineEdit *genreId_; // Text3
    QLineEdit *provider_; // Text4
    QComboBox *satellites_; // Combo6
    QLineEdit *frequency_; // Text6
    std::array<QLineEdit *, 4> octets_{}; // Text25..Text28, least significant first
    QComboBox *type_; // Combo4
    QLineEdit *tid_; // Text8
    QLineEdit *nid_; // Text9
    QLineEdit *sid_; // Text10
    QComboBox *pol_; // Combo3
    QLineEdit *pmt_; // Text12
    QLineEdit *pcr_; // Text13
    QComboBox *videoTag_; // Combo1
    QLineEdit *vpid_; // Text15
    QComboBox *audioTag_; // Combo2
    QLineEdit *apid_; // Text17
    QLineEdit *txt_; // Text18
    QCheckBox *sd_; // Check1
    QCheckBox *hd_; // Check2
    // DSMCC, AutoPid, SKIP, Scrambled, LOCK, Valid with their bits.
    std::array<std::pair<QCheckBox *, int>, 6> flagBoxes_{};
    ImageButton *ok_; // Button1
    ImageButton *cancel_; // Button2
};

} // namespace kestrovan
