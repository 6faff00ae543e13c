/*
 * Assembles the satellite page: the satellite and transponder lists over their models, the
 * antenna, satellite and transponder forms, and the file and import buttons. Document changes
 * reach the page through a subscription that either rebuilds the view for a new set or refreshes
 * it after an edit. List selection changes decide which satellite, antenna record and transponder
 * the forms show. filling_ is raised while the code itself resets a model or moves a selection, so
 * the selection handlers skip those changes and the caller shows the result once.
 */
#include "ui/satellites/satellite_page.h"

#include "link/file_set.h"
#include "link/program_folder.h"
#include "satellites/import_runner.h"
#include "satellites/satellite_models.h"
#include "satellites/satellite_texts.h"
#include "ui/satellites/antenna_form.h"
#include "ui/controls/busy_bar.h"
#include "ui/control_ids.h"
#include "ui/controls/image_button.h"
#include "ui/satellites/kingofsat_chooser.h"
#include "ui/prompter.h"
#include "ui/satellites/satellite_fields.h"
#include "ui/satellites/satellite_form.h"
#include "ui/satellites/transponder_form.h"

#include "text/name_text.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrovan {

namespace {

// Returns the first selected row, or -1 when nothing is selected; both lists allow at most one
// selected row.
int selectedRow(const QListView *list)
{
    const auto rows = list->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void selectRow(QListView *list, int row)
{
    // A row outside the model, -1 included, clears the selection instead.
    if (row < 0 || row >= list->model()->rowCount()) {
        list->selectionModel()->clear();
        return;
    }
    const auto index = list->model()->index(row, 0);
    // ClearAndSelect replaces the old selection and moves the current index along with it.
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list->scrollTo(index);
}

Prompter::Icon iconOf(satellites::ImportMessage::Icon icon)
{
    switch (icon) {
    case satellites::ImportMessage::Icon::Exclamation:
        return Prompter::Icon::Exclamation;
    case satellites::ImportMessage::Icon::Critical:
        return Prompter::Icon::Critical;
    case satellites::ImportMessage::Icon::None:
        break;
    }
    // None gives no icon, and so does any value the switch does not name.
    return Prompter::Icon::None;
}

} // namespace

SatellitePage::SatellitePage(Document &document, Prompter &prompter, QWidget *parent)
    : QWidget(parent), document_(document), prompter_(prompter), runner_(document, prompter, this)
{
    satelliteModel_ = new satellites::SatelliteListModel(document_, this);
    transponderModel_ = new satellites::TransponderListModel(document_, this);
    imports_ = new satellites::ImportRunner(document_, this);
    // Import progress, messages and the index of the applied satellite reach the page through
    // these signals; applied chooses that satellite.
    connect(imports_, &satellites::ImportRunner::runningChanged, this, &SatellitePage::setImportRunning);
    connect(imports_, &satellites::ImportRunner::status, this, &SatellitePage::importStatus);
    connect(imports_, &satellites::ImportRunner::message, this, &SatellitePage::showMessage);
    connect(imports_, &satellites::ImportRunner::applied, this, &SatellitePage::selectSatellite);

    // The field frames share the width with the lists up to their natural
    // width; a wider window gives the rest to the lists.
    antennaForm_ = new AntennaForm;
    auto *fileFrame = buildFileFrame();
    satelliteForm_ = new SatelliteForm;
    transponderForm_ = new TransponderForm;
    // Each column's two frames are capped at the larger of their natural widths, so the frames in
    // a column line up and any extra window width goes to the list frame.
    const int middleWidth = std::max(antennaForm_->sizeHint().width(), fileFrame->sizeHint().width());
    antennaForm_->setMaximumWidth(middleWidth);
    fileFrame->setMaximumWidth(middleWidth);
    const int rightWidth = std::max(satelliteForm_->sizeHint().width(), transponderForm_->sizeHint().width());
    satelliteForm_->setMaximumWidth(rightWidth);
    transponderForm_->setMaximumWidth(rightWidth);

    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->setSpacing(6);
    // The stretch factors 38, 34 and 28 share out whatever width the capped frames leave.
    page->addWidget(buildListFrame(), 38);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(6);
    middle->addWidget(antennaForm_, 1);
    middle->addWidget(fileFrame);
    page->addLayout(middle, 34);
    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(satelliteForm_);
    right->addWidget(transponderForm_, 1);
    page->addLayout(right, 28);

    // These handlers are ignored while filling_ is set, because the page is then moving the
    // selection itself and shows the result directly.
    connect(satelliteList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!filling_)
            showSatellite(selectedSatellite());
    });
    connect(transponderList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!filling_)
            showTransponder(selectedTransponder());
    });

    subscription_ = document_.subscribe([this](const Change &change) {
        // A new set: the chooser was for the one before.
        if (change.parts == Change::WholeSet && chooser_)
            chooser_->close();
        // Any change that includes WholeSet rebuilds the whole view, and satellite or antenna
        // changes only refresh it; every other kind of change is ignored here.
        if (change.has(Change::WholeSet))
            showNewSet();
        else if (change.has(Change::Satellites) || change.has(Change::Antenna))
            showChanges(change);
    });
    // Shows the current document, or empty forms when none is loaded.
    showNewSet();
}

SatellitePage::~SatellitePage() = default;

ImageButton *SatellitePage::button(QLatin1StringView id, const char *caption, void (SatellitePage::*action)())
{
    auto *b = new ImageButton(QString::fromLatin1(caption));
    b->setObjectName(id);
    // Narrower than its natural width where the page is small.
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // action points to one of the page's slots and is called on each click.
    connect(b, &QAbstractButton::clicked, this, action);
    return b;
}

QWidget *SatellitePage::buildListFrame()
{
    auto *box = fields::frame(ids::listFrame, QString());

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
    satCountLabel_ = new QLabel(QStringLiteral("0"));
    satCountLabel_->setObjectName(ids::satelliteCount);
    satCountLabel_->setToolTip(QStringLiteral("Number of satellites, or the index of the chosen one"));
    tpCountLabel_ = new QLabel(QStringLiteral("0"));
    tpCountLabel_->setObjectName(ids::transponderCount);
    tpCountLabel_->setToolTip(QStringLiteral("Number of transponders of the chosen satellite"));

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
    // The satellite column takes three parts of the spare width for every two the transponder
    // column takes.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    int row = 2;
    // Each pass puts one satellite button under the satellites and its transponder partner under
    // the transponders, filling rows 2 to 4.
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
    auto *box = fields::frame(ids::fileFrame, QString());
    openSatFilesButton_ = button(ids::openSatelliteFilesButton, "Open : antenna_list.dat  &&  DVBS.dat",
                                 &SatellitePage::openSatelliteFiles);
    saveSatFilesButton_ = button(ids::saveSatelliteFilesButton, "Save : antenna_list.dat  &&  DVBS.dat",
                                 &SatellitePage::saveSatelliteFiles);
    importXmlButton_ = button(ids::importXmlButton, "Import from satellites.xml", &SatellitePage::importSatellitesXml);
    importXmlOldButton_ = button(ids::importXmlOldButton, "Import OLD", &SatellitePage::importSatellitesXmlOld);
    importKingOfSatButton_ =
        button(ids::importKingOfSatButton, "Import from KingOfSat", &SatellitePage::importFromKingOfSat);
    updateTpsFromKingOfSatButton_ =
        button(ids::updateTpsFromKingOfSatButton, "Update TPs from KingOfSat", &SatellitePage::updateTpsFromKingOfSat);
    importBusyBar_ = new BusyBar;
    importBusyBar_->setObjectName(ids::importBusyBar);
    auto *layout = new QGridLayout(box);
    layout->setVerticalSpacing(3);
    // The two file buttons span both columns, the four import buttons sit two to a row, and the
    // busy bar runs across the bottom.
    layout->addWidget(openSatFilesButton_, 0, 0, 1, 2);
    layout->addWidget(saveSatFilesButton_, 1, 0, 1, 2);
    layout->addWidget(importXmlButton_, 2, 0);
    layout->addWidget(importXmlOldButton_, 2, 1);
    layout->addWidget(importKingOfSatButton_, 3, 0);
    layout->addWidget(updateTpsFromKingOfSatButton_, 3, 1);
    layout->addWidget(importBusyBar_, 4, 0, 1, 2);
    return box;
}

const dvbs::Satellite *SatellitePage::satellite(int s) const
{
    const auto *set = document_.set();
    // Returns null when there is no set, when the set has no DVBS data, or when the index lies
    // outside the satellites (-1 included); callers treat null as nothing chosen.
    if (!set || !set->hasDvbs || s < 0 || static_cast<std::size_t>(s) >= set->satellites.satellites.size())
        return nullptr;
    return &set->satellites.satellites[static_cast<std::size_t>(s)];
}

void SatellitePage::clearForms()
{
    satelliteForm_->clear();
    antennaForm_->clearRecord();
    transponderForm_->clear();
}

void SatellitePage::showNewSet()
{
    // The selection and the transponder model are reset with the handlers silenced, so no handler
    // shows a satellite of the old set along the way.
    filling_ = true;
    satelliteList_->selectionModel()->clear();
    transponderModel_->setSatellite(-1);
    filling_ = false;
    showSite();
    clearForms();
    // The last satellite comes up chosen, with its antenna settings.
    const int count = satelliteModel_->rowCount();
    // With no satellites, showSatellite(-1) clears the forms and shows a count of 0.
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
    // A change that names a satellite moves the choice there; otherwise the current row stays,
    // clamped to the new last row. For example, row 6 becomes 4 when five satellites remain, and
    // -1 when none do.
    int s = change.satellite >= 0 ? change.satellite : satelliteList_->currentIndex().row();
    if (s >= satelliteModel_->rowCount())
        s = satelliteModel_->rowCount() - 1;
    showSite();
    // The selection moves silently, then showSatellite runs once explicitly, even when the row has
    // not changed.
    filling_ = true;
    selectRow(satelliteList_, s);
    filling_ = false;
    showSatellite(s);
    // showSatellite has chosen the last transponder. When the change named no satellite, the
    // transponder chosen before is chosen again if it still exists.
    if (transponder >= 0 && transponder < transponderModel_->rowCount() && change.satellite < 0)
        selectRow(transponderList_, transponder);
}

void SatellitePage::showSite()
{
    // The site position belongs to antenna_list.dat, with or without DVBS.dat.
    const auto *set = document_.set();
    const bool hasAntenna = set && set->hasAnt;
    antennaForm_->showSite(hasAntenna ? satellites::siteFields(set->antenna) : satellites::SiteFields{});
}

void SatellitePage::selectSatellite(int index)
{
    // Any index out of range becomes -1, which clears the choice.
    if (index < 0 || index >= satelliteModel_->rowCount())
        index = -1;
    // Choosing the row that is already selected fires no selection change, so the satellite is
    // shown directly to refresh the forms.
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
    // Sat.Index reads -1 while no satellite is chosen.
    return {QStringLiteral("Satellites  : %1").arg(satelliteModel_->rowCount()),
            QStringLiteral("Sat.Index : %1").arg(selectedSatellite()),
            QStringLiteral("Transponders : %1").arg(transponderModel_->rowCount())};
}

void SatellitePage::showSatellite(int s)
{
    // Pointing the transponder model at s resets its rows; the handler is silenced so the old
    // transponder is not shown.
    filling_ = true;
    transponderModel_->setSatellite(s);
    filling_ = false;
    const auto *sat = satellite(s);
    if (!sat) {
        clearForms();
        // With no satellite chosen, the label shows how many satellites there are; with one
        // chosen, it shows that satellite's index.
        satCountLabel_->setText(QString::number(satelliteModel_->rowCount()));
        tpCountLabel_->setText(QString::number(0));
        announceStatus();
        return;
    }
    satCountLabel_->setText(QString::number(s));
    // Antenna record s belongs to satellite s.
    const auto *set = document_.set();
    // A satellite beyond the antenna records, or a set without antenna data, gets a cleared
    // antenna form.
    if (set->hasAnt && static_cast<std::size_t>(s) < set->antenna.records.size())
        antennaForm_->showRecord(satellites::antennaFields(set->antenna.records[static_cast<std::size_t>(s)]));
    else
        antennaForm_->clearRecord();
    satelliteForm_->showSatellite(satellites::satelliteFields(*sat));

    // Choosing the last transponder shows it through the selection handler; when there are no
    // transponders, the transponder form is cleared directly.
    if (transponderModel_->rowCount() > 0)
        selectRow(transponderList_, transponderModel_->rowCount() - 1);
    else
        showTransponder(-1);
    announceStatus();
}

void SatellitePage::showAntennaRecordOf(int r)
{
    const auto *set = document_.set();
    // A record that is out of range is ignored and the forms stay as they were. This path never
    // touches the satellite or transponder form.
    if (!set || !set->hasAnt || r < 0 || static_cast<std::size_t>(r) >= set->antenna.records.size())
        return;
    satCountLabel_->setText(QString::number(r));
    antennaForm_->showRecord(satellites::antennaFields(set->antenna.records[static_cast<std::size_t>(r)]));
}

void SatellitePage::showTransponder(int t)
{
    // The count is updated even when the transponder form is then cleared.
    tpCountLabel_->setText(QString::number(transponderModel_->rowCount()));
    const auto *sat = satellite(selectedSatellite());
    if (!sat || t < 0 || static_cast<std::size_t>(t) >= sat->transponders.size()) {
        transponderForm_->clear();
        return;
    }
    transponderForm_->showTransponder(satellites::transponderFields(sat->transponders[static_cast<std::size_t>(t)]));
}

void SatellitePage::announceStatus()
{
    const auto texts = statusTexts();
    // The three texts are the satellite count, the chosen index and the transponder count, in the
    // order statusTexts builds them.
    emit statusTextsChanged(texts[0], texts[1], texts[2]);
}

void SatellitePage::selectTransponder(int t)
{
    // Works as selectSatellite does: an index out of range becomes -1, and choosing the row that
    // is already selected shows it directly.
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
    satelliteForm_->fill(e);
    // The satellite form writes the name and position, and the antenna form writes the site and
    // record fields, into the same edit.
    antennaForm_->fill(e);
    return e;
}

satellites::TransponderEdit SatellitePage::transponderEdit() const
{
    auto e = transponderForm_->edit();
    // The position comes from the satellite form after the transponder fields are filled, so the
    // transponder takes the satellite form's position.
    satelliteForm_->fillPosition(e);
    return e;
}

// A run whose change is empty did nothing, so the choice is left alone; each edit below uses the
// same test.
void SatellitePage::addSatellite()
{
    // The new satellite, the last one, is chosen.
    if (!runner_.run(edits::addSatellite(satelliteEdit())).change.empty())
        selectSatellite(satelliteModel_->rowCount() - 1);
}

void SatellitePage::updateSatellite()
{
    const int s = selectedSatellite();
    if (s < 0)
        return;
    std::string notice;
    // The edit fills notice, and it is shown as a warning only after the update has taken effect.
    if (runner_.run(edits::updateSatellite(s, satelliteEdit(), &notice)).change.empty())
        return;
    // Choosing the same satellite again refreshes the forms from the updated record.
    selectSatellite(s);
    if (!notice.empty())
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          QString::fromStdString(notice));
}

void SatellitePage::deleteSatellite()
{
    // For example, deleting satellite 4 of five leaves four, and min(4, 3) chooses the new last
    // one, 3. Deleting the only satellite gives -1 and empty forms.
    const int s = selectedSatellite();
    if (s < 0)
        return;
    // The satellite that moved into its place, or the new last one.
    if (!runner_.run(edits::deleteSatellite(s)).change.empty())
        selectSatellite(std::min(s, satelliteModel_->rowCount() - 1));
}

void SatellitePage::addTransponder()
{
    // Nothing happens unless a satellite is chosen to add to.
    const int s = selectedSatellite();
    if (s < 0)
        return;
    // The satellite again, with its new last transponder chosen.
    if (!runner_.run(edits::addTransponder(s, transponderEdit())).change.empty())
        selectSatellite(s);
}

void SatellitePage::updateTransponder()
{
    const int s = selectedSatellite();
    const int t = selectedTransponder();
    if (s < 0 || t < 0)
        return;
    if (runner_.run(edits::updateTransponder(s, t, transponderEdit())).change.empty())
        return;
    // Choosing the satellite again moves to its last transponder, so the updated transponder is
    // chosen again after that.
    selectSatellite(s);
    selectTransponder(t);
}

void SatellitePage::deleteTransponder()
{
    const int s = selectedSatellite();
    const int t = selectedTransponder();
    if (s < 0 || t < 0)
        return;
    if (runner_.run(edits::deleteTransponder(s, t)).change.empty())
        return;
    // The transponder that moved into its place, or the new last one.
    selectSatellite(s);
    // For example, deleting transponder 2 of three leaves two, and min(2, 1) chooses 1. Deleting
    // the only transponder gives -1 and a cleared form.
    selectTransponder(std::min(t, transponderModel_->rowCount() - 1));
}

void SatellitePage::showMessage(const satellites::ImportMessage &message)
{
    prompter_.message(this, iconOf(message.icon), message.title, message.text);
}

void SatellitePage::showFailure(const FileSetMessage &failure)
{
    // Only a title of exactly "Failure" gets the exclamation icon; any other title is shown
    // without one.
    prompter_.message(this,
                      failure.title == QLatin1String("Failure") ? Prompter::Icon::Exclamation : Prompter::Icon::None,
                      failure.title, failure.text);
}

void SatellitePage::showNotice(const FileSetMessage &notice)
{
    // An empty notice shows nothing.
    if (!notice.isEmpty())
        prompter_.message(this, Prompter::Icon::Information, notice.title, notice.text);
}

void SatellitePage::openSatelliteFiles()
{
    // Both files are read before either replaces what is loaded, so the
    // antenna records never meet satellites they do not belong to.
    const QString antPath =
        prompter_.openFileName(this, QStringLiteral("Open antenna_list.dat File"), programFolder(),
                               QStringLiteral("antenna_list.dat (antenna_list.dat)"), QString());
    // A cancelled dialog, or a path that does not end in the expected file name (compared
    // case-sensitively), stops here before anything is read.
    if (antPath.isEmpty() || !antPath.endsWith(QLatin1String(kAntennaFile), Qt::CaseSensitive))
        return;
    auto ant = readSatelliteFile(antPath);
    // The notice is shown even when the read then fails.
    showNotice(ant.notice);
    if (!ant.image) {
        showFailure(ant.message);
        return;
    }
    const QString dvbsPath = prompter_.openFileName(this, QStringLiteral("Open DVBS.dat File"), programFolder(),
                                                    QStringLiteral("DVBS.dat (DVBS.dat)"), QString());
    if (dvbsPath.isEmpty() || !dvbsPath.endsWith(QLatin1String(kDvbsFile), Qt::CaseSensitive))
        return;
    auto dvbs = readSatelliteFile(dvbsPath);
    // A folder that could not be put in order says so at each read.
    if (dvbs.notice.text != ant.notice.text)
        showNotice(dvbs.notice);
    if (!dvbs.image) {
        showFailure(dvbs.message);
        return;
    }
    // Both images move into the document in one call, and then the last satellite is chosen.
    document_.replaceSatelliteFiles(std::move(*dvbs.image), std::move(*ant.image));
    selectSatellite(satelliteModel_->rowCount() - 1);
    // Files not read to their end are named once they show.
    SettingsSet damaged;
    // Only the damage entries of these two files are copied into a separate set, so the warning
    // names just them.
    for (const auto &d : document_.set()->damage)
        if (d.file == kDvbsFile || d.file == kAntennaFile)
            damaged.damage.push_back(d);
    if (const auto warning = damageWarning(damaged); !warning.empty())
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          nameText(warning));
}

void SatellitePage::saveSatelliteFiles()
{
    // No save starts while a transfer is running.
    if (transferring_)
        return;
    const QString path = prompter_.saveFileName(this, QStringLiteral("Select Location"), programFolder(),
                                                QStringLiteral(" (*.*)"), QStringLiteral("Name is not used"));
    if (path.isEmpty())
        return;
    const auto *set = document_.set();
    if (!set)
        return;
    FileSetMessage notice;
    // Only the folder of the chosen path is used, and the typed name is dropped.
    if (const auto failure = kestrovan::saveSatelliteFiles(*set, QFileInfo(path).absolutePath(), &notice);
        !failure.isEmpty())
        showFailure(failure);
    else
        showNotice(notice);
}

bool SatellitePage::importRunning() const { return imports_->running(); }

KingOfSatChooser *SatellitePage::chooser() const
{
    return chooser_.data();
}

void SatellitePage::setPageLimits(const satellites::PageLimits &limits) { imports_->setPageLimits(limits); }

void SatellitePage::setImportRunning(bool running)
{
    importBusyBar_->setRunning(running);
    // The busy bar runs at the fast step while an import works.
    if (running)
        importBusyBar_->setStep(BusyBar::kFast);
    // Nothing else changes the satellites while an import builds them.
    satelliteList_->setEnabled(!running);
    // Every button on the page is locked, but the transponder list stays enabled.
    for (auto *b : {openSatFilesButton_, saveSatFilesButton_, deleteSatButton_, addSatButton_, updateSatButton_,
                    deleteTpButton_, addTpButton_, updateTpButton_, importXmlOldButton_, importXmlButton_,
                    importKingOfSatButton_, updateTpsFromKingOfSatButton_})
        b->setEnabled(!running);
    // Saving also has to wait for a transfer, so the save button is enabled again only when
    // neither is running.
    saveSatFilesButton_->setEnabled(!running && !transferring_);
    // The import status is closed when the import stops.
    if (!running)
        emit importStatusClosed();
}

void SatellitePage::setTransferring(bool busy)
{
    transferring_ = busy;
    // The save button is enabled only when neither a transfer nor an import is running.
    saveSatFilesButton_->setEnabled(!busy && !importRunning());
}

void SatellitePage::importSatellitesXml()
{
    if (imports_->running())
        return;
    const QString path = prompter_.openFileName(this, QStringLiteral("Open satelite.xml File"), QString(),
                                                QStringLiteral("satellites.xml (*.xml)"), QString());
    // Only a path ending in "satellites.xml" is imported.
    if (path.isEmpty() || !path.endsWith(QLatin1String("satellites.xml"), Qt::CaseSensitive))
        return;
    imports_->importXml(path);
}

// Goes straight to the runner, without a path prompt on this page.
void SatellitePage::importSatellitesXmlOld() { imports_->importXmlThroughFields(); }

void SatellitePage::importFromKingOfSat()
{
    // Only one chooser is opened at a time, and none while an import runs.
    if (imports_->running() || chooser_)
        return;
    const auto rows = imports_->kingOfSatRows();
    // When there are no rows, the chooser is not opened.
    if (!rows)
        return;
    chooser_ = new KingOfSatChooser(rows->rows, rows->chosen, this);
    // The chooser acts on the rows it was opened with.
    connect(chooser_, &KingOfSatChooser::downloadRequested, this,
            [this, rows = *rows](const std::vector<int> &chosen) { imports_->download(rows, chosen); });
    // open() shows the chooser window-modal and returns at once; the result arrives later through
    // downloadRequested.
    chooser_->open();
}

void SatellitePage::updateTpsFromKingOfSat()
{
    // Passes the selected index (-1 when none is chosen) together with the form's position label,
    // such as "19.2E".
    imports_->updateTransponders(selectedSatellite(), satelliteForm_->positionLabel());
}

} // namespace kestrovan
