/*
 * Builds the service properties dialog: an 18-row grid of captions and fields sits above a grid of
 * flag boxes. `fill` loads one service row into the widgets, and `values` reads them back. The
 * video and audio codes are kept in `videoCode_` and `audioCode_`, not in their lists, so a code
 * that matches no list entry still comes back unchanged. OK and Enter only emit `applyRequested`;
 * the owner reads `values()`, then either closes the dialog or calls `focusField` on the field it
 * refuses. `setIpRow` swaps row 5 between one frequency field and four address octets, and
 * `values` adds the octets only in IP mode.
 */
#include "ui/services/service_dialog.h"

#include "core/allch_format.h"
#include "text/name_text.h"
#include "ui/control_ids.h"
#include "ui/controls/image_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kestrovan {

using services::ServiceField;

// Each video list entry pairs the text it shows with the code it writes. `fillCodes` stores the
// code as the entry's item data, and `showCode` and the pick handler search and read that data,
// not the text.
const std::array<ServicePropertiesDialog::Code, 5> ServicePropertiesDialog::kVideoCodes = {{
    {"Unknown", 0}, {"MPEG2", 2}, {"MPEG4", 16}, {"h264", 27}, {"VC1", 234},
}};
// Two entries share the text "MPEG2" but carry different codes. Lookups go by code, so each code
// still maps to its own entry.
const std::array<ServicePropertiesDialog::Code, 8> ServicePropertiesDialog::kAudioCodes = {{
    {"Unknown", 0}, {"MPEG2", 3}, {"MPEG2", 4}, {"ADTS", 15}, {"PCM", 128}, {"AC3", 129}, {"DTS", 62}, {"MPEG4", 17},
}};

namespace {

// Default caption for each grid row, indexed like `captions_`. `setIpRow` puts these back for rows
// 5 and 7 when it leaves IP mode.
const char *const kCaptions[18] = {
    "Service", "country_id", "genre_id", "Provider", "Satelitte :", "Freqfency :", "type", "TID", "NID",
    "SID", "Polariz", "pmt_pid", "pcr_pid", "video_tag", "video_pid", "audio_tag", "audio_pid", "TXT.PID",
};
// These are the rows whose captions `setIpRow` rewrites. They must match the rows where the
// constructor places the frequency row and the TID field; the TID field is placed with the literal
// 7.
constexpr int kFrequencyRow = 5;
constexpr int kTidRow = 7;

// Returns the field's text as a UTF-8 `std::string`, the form `ServiceValues` holds.
std::string typed(const QLineEdit *field)
{
    return field->text().toStdString();
}

// A code list: its entries carry their codes.
template <std::size_t N>
void fillCodes(QComboBox *list, const std::array<ServicePropertiesDialog::Code, N> &codes)
{
    for (const auto &c : codes)
        list->addItem(QString::fromLatin1(c.text), c.code);
}

// Shows a code carried as text in its list: the first entry with the
// text's number; with none, the list shows no entry and the code as its
// placeholder, and the code is kept.
void showCode(QComboBox *list, const QString &code)
{
    // The code text is read as a number and floored before the lookup. The placeholder is set
    // first, so a code that matches no entry stays visible: audio code "99" gives index -1 and the
    // list shows "99".
    const auto value = services::TypedNumber::read(code.toStdString()).floor();
    list->setPlaceholderText(code);
    // `findData` returns the first entry with an equal int. A result of -1 clears the selection,
    // and the pick handlers ignore -1, so the code the caller stored is not overwritten.
    list->setCurrentIndex(list->findData(static_cast<int>(value)));
}

} // namespace

// Builds every widget once. Until `fill` runs, the code lists show no entry and the text fields
// are empty, except the hidden octets, which hold 255.
ServicePropertiesDialog::ServicePropertiesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName("Form4");
    setWindowTitle(QStringLiteral("Kestrovan"));
    setWindowModality(Qt::WindowModal);

    auto *frame = new QGroupBox;
    frame->setObjectName(ids::service::frame);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    grid->setHorizontalSpacing(8);
    // One caption per row, 0 to 17. `captions_` keeps them so `setIpRow` can relabel rows later.
    for (int i = 0; i < 18; ++i) {
        auto *caption = new QLabel(QString::fromLatin1(kCaptions[i]));
        caption->setObjectName(ids::service::caption(i));
        grid->addWidget(caption, i, 0);
        captions_[static_cast<std::size_t>(i)] = caption;
    }
    grid->setColumnStretch(1, 1);

    // Both helpers put a field with a 130-pixel minimum width into column 1 of the given row; the
    // column's stretch of 1 lets it widen.
    auto text = [grid](int row, QLatin1StringView name) {
        auto *field = new QLineEdit;
        field->setObjectName(name);
        field->setMinimumWidth(130);
        grid->addWidget(field, row, 1);
        return field;
    };
    auto list = [grid](int row, QLatin1StringView name) {
        auto *field = new QComboBox;
        field->setObjectName(name);
        field->setMinimumWidth(130);
        grid->addWidget(field, row, 1);
        return field;
    };
    name_ = text(0, ids::service::name);
    // Caps the name at `allch::kServiceNameSize` characters. Text set by `fill` is cut to that
    // length too.
    name_->setMaxLength(static_cast<int>(allch::kServiceNameSize));
    countryId_ = text(1, ids::service::countryId);
    genreId_ = text(2, ids::service::genreId);
    provider_ = text(3, ids::service::provider);
    // These three fields and the satellite list are for display only. `values()` reads none of
    // them and takes the satellite from `target_` instead.
    for (auto *shownOnly : {countryId_, genreId_, provider_})
        shownOnly->setEnabled(false);
    satellites_ = list(4, ids::service::satellite);
    satellites_->setEnabled(false);

    // The frequency, or for an IP service the four octets of its address.
    auto *frequencyRow = new QWidget;
    auto *frequencyLayout = new QHBoxLayout(frequencyRow);
    frequencyLayout->setContentsMargins(0, 0, 0, 0);
    frequencyLayout->setSpacing(4);
    frequency_ = new QLineEdit;
    frequency_->setObjectName(ids::service::frequency);
    frequencyLayout->addWidget(frequency_);
    // The octets share row 5 with the frequency field and start hidden; `setIpRow` shows one set
    // or the other.
    for (std::size_t i = 0; i < octets_.size(); ++i) {
        auto *octet = new QLineEdit(QStringLiteral("255"));
        octet->setObjectName(ids::service::addressOctets[i]);
        octet->setMaxLength(3);
        octet->setAlignment(Qt::AlignRight);
        // Width is four digit advances plus 14 pixels, so a three-digit octet fits with room to
        // spare.
        octet->setFixedWidth(octet->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 14);
        octet->hide();
        frequencyLayout->addWidget(octet);
        octets_[i] = octet;
    }
    frequencyLayout->addStretch();
    grid->addWidget(frequencyRow, kFrequencyRow, 1);

    type_ = list(6, ids::service::type);
    type_->addItems({QStringLiteral("TV"), QStringLiteral("Radio")});
    tid_ = text(7, ids::service::tid);
    nid_ = text(8, ids::service::nid);
    sid_ = text(9, ids::service::sid);
    pol_ = list(10, ids::service::polarisation);
    pol_->addItems({QStringLiteral("H"), QStringLiteral("V")});
    pmt_ = text(11, ids::service::pmt);
    pcr_ = text(12, ids::service::pcr);
    videoTag_ = list(13, ids::service::videoType);
    fillCodes(videoTag_, kVideoCodes);
    vpid_ = text(14, ids::service::vpid);
    audioTag_ = list(15, ids::service::audioType);
    fillCodes(audioTag_, kAudioCodes);
    apid_ = text(16, ids::service::apid);
    txt_ = text(17, ids::service::teletext);
    // `addItems` made entry 0 current. This resets every list to no entry, so the lists show
    // nothing until `fill` chooses.
    for (auto *codeList : {type_, pol_, videoTag_, audioTag_})
        codeList->setCurrentIndex(-1);
    // A pick carries its code; a list that shows no entry keeps the code it
    // was filled with.
    connect(videoTag_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Only a real pick updates the stored code, as its entry's number. Index -1, which comes
        // from `showCode` finding no match, leaves the code that `fill` stored.
        if (i >= 0)
            videoCode_ = QString::number(videoTag_->itemData(i).toInt());
    });
    connect(audioTag_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            audioCode_ = QString::number(audioTag_->itemData(i).toInt());
    });

    // The flag boxes in two rows; "SD" is always the opposite of "HD".
    auto *boxes = new QGridLayout;
    boxes->setHorizontalSpacing(6);
    auto box = [boxes](QLatin1StringView name, const char *caption, int row, int column) {
        auto *b = new QCheckBox(QString::fromLatin1(caption));
        b->setObjectName(name);
        boxes->addWidget(b, row, column);
        return b;
    };
    sd_ = box(ids::service::sd, "SD", 0, 0);
    hd_ = box(ids::service::hd, "HD", 1, 0);
    // Each box is paired with the flag bit it stands for. `showFlags` and `flags()` walk these
    // pairs, so a new flag box needs only an entry here.
    flagBoxes_ = {{{box(ids::service::dsmcc, "DSMCC", 0, 1), allch::flag::dsmcc},
                   {box(ids::service::autoPid, "AutoPid", 1, 1), allch::flag::autoPid},
                   {box(ids::service::skip, "SKIP", 0, 2), allch::flag::skip},
                   {box(ids::service::scrambled, "Scrambled", 1, 2), allch::flag::scrambled},
                   {box(ids::service::locked, "LOCK", 0, 3), allch::flag::locked},
                   {box(ids::service::valid, "Valid", 1, 3), allch::flag::valid}}};
    // `setChecked` emits `toggled` only when the state changes, so the pair settles. Checking HD
    // unchecks SD, and SD's toggle then sets HD to true again, which emits no further signal.
    connect(hd_, &QCheckBox::toggled, sd_, [this](bool on) { sd_->setChecked(!on); });
    connect(sd_, &QCheckBox::toggled, hd_, [this](bool on) { hd_->setChecked(!on); });
    // The dialog starts on SD, with HD unchecked.
    sd_->setChecked(true);

    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(grid);
    frameLayout->addSpacing(6);
    frameLayout->addLayout(boxes);

    ok_ = new ImageButton(QStringLiteral("OK"));
    ok_->setObjectName(ids::service::ok);
    cancel_ = new ImageButton(QStringLiteral("Cancel"));
    cancel_->setObjectName(ids::service::cancel);
    // OK does not accept the dialog. It only signals, so the owner decides whether the dialog
    // closes.
    connect(ok_, &QAbstractButton::clicked, this, &ServicePropertiesDialog::applyRequested);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addSpacing(12);
    buttons->addWidget(cancel_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Loads one service row. The `satellites` names are used only when the service's source is a
// satellite.
void ServicePropertiesDialog::fill(const ServiceList &list, const ServiceRow &row,
                                   const std::vector<std::string> &satellites)
{
    const auto values = services::shownValues(list, row);
    // Records the edited service's record offset, flag and satellite name so the owner can read
    // them through `target()`.
    target_ = {row.recordOffset, row.flag, values.satelliteName};

    name_->setText(QString::fromStdU16String(values.name));
    countryId_->setText(nameText(list.columnText(row, ServiceColumn::NameLength)));
    genreId_->setText(nameText(list.columnText(row, ServiceColumn::UninterpretedWord)));
    provider_->setText(nameText(list.columnText(row, ServiceColumn::Provider)));

    // The service's own source alone, or every satellite with its own chosen.
    satellites_->clear();
    const auto satelliteName = nameText(values.satelliteName);
    // A service whose source is not a satellite gets a one-entry list of its own source. Otherwise
    // at most `kMaxSatellites` names are listed, so 300 names list only the first 256.
    if (services::sourceOf(values.satelliteName) != services::Source::Satellite)
        satellites_->addItem(satelliteName);
    else
        for (std::size_t i = 0; i < satellites.size() && i < kMaxSatellites; ++i)
            satellites_->addItem(nameText(satellites[i]));
    // When no entry is chosen, the list shows this placeholder: the satellite name, or the row's
    // satellite position text when the name is empty.
    satellites_->setPlaceholderText(satelliteName.isEmpty() ? nameText(list.columnText(row, ServiceColumn::SatPos))
                                                            : satelliteName);
    // The match is exact and case-sensitive. A name not among the entries leaves index -1, and the
    // placeholder stays in view.
    satellites_->setCurrentIndex(satellites_->findText(satelliteName, Qt::MatchExactly | Qt::MatchCaseSensitive));

    frequency_->setText(QString::fromStdString(values.frequency));
    // Runs on every `fill`, before the octets are set, so a non-IP service shown after an IP one
    // gets its frequency field and captions back.
    setIpRow(values.ipOctets.has_value());
    if (values.ipOctets)
        for (std::size_t i = 0; i < octets_.size(); ++i)
            octets_[i]->setText(QString::fromStdString((*values.ipOctets)[i]));
    // Index 0 is TV and 1 is Radio, in the order they were added.
    type_->setCurrentIndex(values.type);
    tid_->setText(QString::fromStdString(values.tid));
    nid_->setText(QString::fromStdString(values.nid));
    sid_->setText(QString::fromStdString(values.sid));
    // The placeholder shows the raw polarisation column text whenever `values.pol` selects no
    // entry.
    pol_->setPlaceholderText(nameText(list.columnText(row, ServiceColumn::Pol)));
    pol_->setCurrentIndex(values.pol);
    pmt_->setText(QString::fromStdString(values.pmt));
    pcr_->setText(QString::fromStdString(values.pcr));
    // The code is stored before `showCode`, so the text survives when the list finds no entry. A
    // new pick replaces it with the entry's number through the handler.
    videoCode_ = QString::fromStdString(values.videoTag);
    showCode(videoTag_, videoCode_);
    vpid_->setText(QString::fromStdString(values.vpid));
    audioCode_ = QString::fromStdString(values.audioTag);
    showCode(audioTag_, audioCode_);
    apid_->setText(QString::fromStdString(values.apid));
    txt_->setText(QString::fromStdString(values.txt));
    // Sets HD from the hd bit, which also sets SD through the toggle pair, and then sets each
    // paired flag box.
    showFlags(values.flags);
    // The name field gets focus with its text selected, so typing replaces it.
    name_->setFocus();
    name_->selectAll();
}

// `ip_` tells `values()` whether to return octets.
void ServicePropertiesDialog::setIpRow(bool ip)
{
    ip_ = ip;
    captions_[kFrequencyRow]->setText(QString::fromLatin1(ip ? "IP Adress :" : kCaptions[kFrequencyRow]));
    captions_[kTidRow]->setText(QString::fromLatin1(ip ? "PORT" : kCaptions[kTidRow]));
    frequency_->setVisible(!ip);
    for (auto *octet : octets_)
        octet->setVisible(ip);
}

// Bits that have no box, other than hd, are not shown, so `flags()` never returns them.
void ServicePropertiesDialog::showFlags(int flags)
{
    hd_->setChecked((flags & allch::flag::hd) != 0);
    for (const auto &[box, bit] : flagBoxes_)
        box->setChecked((flags & bit) != 0);
}

int ServicePropertiesDialog::flags() const
{
    // Only HD and the six paired boxes add bits; SD adds none. With HD and LOCK checked, the
    // result is `hd | locked`.
    int v = hd_->isChecked() ? allch::flag::hd : 0;
    for (const auto &[box, bit] : flagBoxes_)
        if (box->isChecked())
            v |= bit;
    return v;
}

// Reads the widgets as they are now. The satellite name comes from `target_`, not the disabled
// list, and the codes come from the stored strings, so unlisted codes pass through unchanged.
services::ServiceValues ServicePropertiesDialog::values() const
{
    services::ServiceValues v;
    v.name = name_->text().toStdU16String();
    v.satelliteName = target_.satelliteName;
    v.frequency = typed(frequency_);
    // Octets are returned only in IP mode; otherwise `ipOctets` stays unset.
    if (ip_) {
        std::array<std::string, 4> octets;
        for (std::size_t i = 0; i < octets.size(); ++i)
            octets[i] = typed(octets_[i]);
        v.ipOctets = octets;
    }
    // `type` and `pol` are list indices, and are -1 when the list shows no entry.
    v.type = type_->currentIndex();
    v.tid = typed(tid_);
    v.nid = typed(nid_);
    v.sid = typed(sid_);
    v.pol = pol_->currentIndex();
    v.pmt = typed(pmt_);
    v.pcr = typed(pcr_);
    v.videoTag = videoCode_.toStdString();
    v.vpid = typed(vpid_);
    v.audioTag = audioCode_.toStdString();
    v.apid = typed(apid_);
    v.txt = typed(txt_);
    v.flags = flags();
    return v;
}

void ServicePropertiesDialog::focusField(ServiceField field)
{
    QWidget *w = nullptr;
    switch (field) {
    case ServiceField::Name: w = name_; break;
    case ServiceField::Satellite: w = satellites_; break;
    case ServiceField::Frequency: w = frequency_; break;
    case ServiceField::IpAddress: w = octets_[0]; break;
    case ServiceField::Type: w = type_; break;
    case ServiceField::Tid: w = tid_; break;
    case ServiceField::Nid: w = nid_; break;
    case ServiceField::Sid: w = sid_; break;
    case ServiceField::Pol: w = pol_; break;
    case ServiceField::Pmt: w = pmt_; break;
    case ServiceField::Pcr: w = pcr_; break;
    case ServiceField::VideoTag: w = videoTag_; break;
    case ServiceField::Vpid: w = vpid_; break;
    case ServiceField::AudioTag: w = audioTag_; break;
    case ServiceField::Apid: w = apid_; break;
    case ServiceField::Txt: w = txt_; break;
    case ServiceField::Flags: w = hd_; break;
    }
    // For the address, the first octet whose floored value lies outside 0..255 gets the focus.
    // With octets 10, 300, 1, 2 that is `octets_[1]`; when none is out of range, it stays
    // `octets_[0]`.
    if (field == ServiceField::IpAddress)
        for (auto *octet : octets_) {
            const auto value = services::TypedNumber::read(typed(octet)).floor();
            if (value < 0 || value > 255) {
                w = octet;
                break;
            }
        }
    // Line edits also get their text selected, so retyping replaces the refused value.
    w->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->selectAll();
}

void ServicePropertiesDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter confirms like OK; Escape cancels.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is consumed here, so `QDialog`'s own Enter handling never runs. Enter takes the
        // same path as OK, and the owner can refuse and keep the dialog open.
        emit applyRequested();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kestrovan
