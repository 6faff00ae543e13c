/*
 * Builds a developer page: tabs of aids over the loaded settings set and over files in the tmp
 * folder, with a shared line list beside them. Each button calls a private handler that reads a
 * file or the set, passes the data to devaids or the lamedb reader, and fills line lists or
 * messages the user through the Prompter. Some handlers change the service list panel's model
 * instead. followSet is subscribed to document changes and refills the antenna and transponder
 * lists as those parts change. dumpSatelliteImages writes the set's two satellite images into a
 * folder.
 */
#include "ui/developer/developer_page.h"

#include "core/developer_aids.h"
#include "link/file_set.h"
#include "link/program_folder.h"
#include "services/lamedb_reader.h"
#include "services/service_model.h"
#include "text/name_text.h"
#include "ui/control_ids.h"
#include "ui/controls/image_button.h"
#include "ui/prompter.h"
#include "ui/services/service_list_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kestrovan {

namespace {

QString seconds(double s)
{
    // Four decimals: 0.0123456 shows as 0.0123.
    return QString::number(s, 'f', 4);
}

QStringList fromNames(const std::vector<std::string> &lines)
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(lines.size()));
    // Each line goes through nameText to become display text.
    for (const auto &line : lines)
        out << nameText(line);
    return out;
}

void refill(QListWidget *list, const QStringList &lines)
{
    // Clearing first replaces the earlier contents instead of adding to them.
    list->clear();
    list->addItems(lines);
}

// A list of text lines, each shown whole: no line is cut short, and the
// view scrolls sideways to the end of the longest. Each line is measured for
// itself (lines of one size would all take the first one's width).
QListWidget *lineList(QLatin1StringView name)
{
    auto *list = new QListWidget;
    list->setObjectName(name);
    list->setTextElideMode(Qt::ElideNone);
    list->setWordWrap(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Per-pixel scrolling lets the sideways scroll stop anywhere along a long line.
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    return list;
}

// A list under its caption.
QWidget *captioned(const QString &caption, QWidget *list)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(caption));
    // Stretch 1 gives the list all the height left under its caption.
    layout->addWidget(list, 1);
    return box;
}

} // namespace

DumpResult dumpSatelliteImages(const SettingsSet *set, const QString &folder)
{
    DumpResult result;
    // mkpath also succeeds when the folder already exists, so only a failure to create it stops
    // the dump.
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    // An image is null when there is no set or the set lacks that part. A null or empty image
    // removes any file of that name already in the folder, so the folder matches the set.
    const struct {
        const char *name;
        const ByteImage *image;
    } files[] = {
        {kAntennaFile, set && set->hasAnt ? &set->ant : nullptr},
        {kDvbsFile, set && set->hasDvbs ? &set->dvbs : nullptr},
    };
    for (const auto &f : files) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(f.name));
        if (!f.image || f.image->size() == 0) {
            QFile::remove(path);
            continue;
        }
        QString error;
        // The first write error ends the dump: the result keeps the error and the names written
        // before it.
        if (!writeWholeFile(path, *f.image, &error)) {
            result.error = error;
            return result;
        }
        result.written << QString::fromLatin1(f.name);
    }
    return result;
}

bool DeveloperPage::wanted()
{
    // Only the exact value 1 turns the page on; an unset variable or any other value leaves it
    // off.
    return qEnvironmentVariable("KESTROVAN_DEVELOPER") == QLatin1String("1");
}

QString DeveloperPage::dumpFolder()
{
    // All three paths lie in tmpFolder(); the dump goes into its test subfolder.
    return QDir(tmpFolder()).filePath(QStringLiteral("test"));
}

QString DeveloperPage::lamedbPath()
{
    return QDir(tmpFolder()).filePath(QStringLiteral("lamedb"));
}

QString DeveloperPage::allChannelPath()
{
    return QDir(tmpFolder()).filePath(QString::fromLatin1(kAllChannelFile));
}

DeveloperPage::DeveloperPage(Document &document, Prompter &prompter, ServiceListPanel &services, QWidget *parent)
    : QWidget(parent), document_(document), prompter_(prompter), services_(services)
{
    // Each helper makes a named button wired to a member handler; the ImageButton one connects
    // through QAbstractButton::clicked.
    auto button = [this](QLatin1StringView name, const QString &caption, void (DeveloperPage::*handler)()) {
        auto *b = new QPushButton(caption);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    auto imageButton = [this](QLatin1StringView name, const QString &caption, void (DeveloperPage::*handler)()) {
        auto *b = new ImageButton(caption);
        b->setObjectName(name);
        connect(b, &QAbstractButton::clicked, this, handler);
        return b;
    };

    // named sets the object name on any widget type and returns it with its own type, so the
    // members keep their types.
    auto named = [](auto *widget, QAnyStringView name) {
        widget->setObjectName(name);
        return widget;
    };
    lines_ = lineList(ids::developer::satelliteTable);
    providers_ = lineList(ids::developer::lamedbProviders);
    provider_ = named(new QLineEdit, ids::developer::lamedbProvider);
    version_ = named(new QLabel, ids::developer::lamedbVersion);
    transponderSeconds_ = named(new QLabel, ids::developer::lamedbTransponderSeconds);
    serviceSeconds_ = named(new QLabel, ids::developer::lamedbServiceSeconds);
    dumpStatus_ = named(new QLabel, "dumpStatus");
    dumpStatus_->setWordWrap(true);
    lamedbUnused_ = lineList(ids::developer::lamedbUnused);
    lamedbUnused_->setToolTip(QStringLiteral("Cleared by every run of the reader, which puts nothing in it"));
    lamedbText_ = named(new QPlainTextEdit, ids::developer::lamedbText);
    lamedbText_->setReadOnly(true);
    lamedbText_->setLineWrapMode(QPlainTextEdit::NoWrap);

    // The aids over the loaded set.
    auto *aids = new QWidget;
    auto *aidsLayout = new QVBoxLayout(aids);
    auto *serviceBox = new QGroupBox(QStringLiteral("Service list"));
    auto *serviceLayout = new QVBoxLayout(serviceBox);
    serviceLayout->addWidget(button(ids::developer::copyServiceExtractButton, QStringLiteral("Clipboard"),
                                    &DeveloperPage::copyServiceExtract));
    serviceLayout->addWidget(button(ids::developer::satelliteFilterTestButton, QStringLiteral("Command3"),
                                    &DeveloperPage::testSatelliteFilter));
    serviceLayout->addWidget(imageButton(ids::developer::restrictToFilterSatelliteButton, QStringLiteral("Button14"),
                                         &DeveloperPage::restrictToFilterSatellite));
    auto *satBox = new QGroupBox(QStringLiteral("Satellites"));
    auto *satLayout = new QVBoxLayout(satBox);
    satLayout->addWidget(
        button(ids::developer::listSatellitesButton, QStringLiteral("Command2"), &DeveloperPage::listSatellites));
    satLayout->addWidget(
        button(ids::developer::dumpSatelliteFilesButton, QStringLiteral("SNIMI"), &DeveloperPage::dumpSatelliteFiles));
    satLayout->addWidget(dumpStatus_);
    aidsLayout->addWidget(serviceBox);
    aidsLayout->addWidget(satBox);
    aidsLayout->addStretch();

    // The lamedb reader.
    auto *reader = new QWidget;
    auto *readerLayout = new QVBoxLayout(reader);
    // The button has no caption; its tool tip names the file it reads, and the minimum size keeps
    // it at least 90 by 28.
    auto *run = imageButton(ids::developer::readLamedbButton, QString(), &DeveloperPage::readLamedb);
    run->setToolTip(QDir::toNativeSeparators(QStringLiteral("tmp/lamedb")));
    run->setMinimumSize(90, 28);
    auto *figures = new QFormLayout;
    figures->addRow(QStringLiteral("Version:"), version_);
    figures->addRow(QStringLiteral("Transponders (s):"), transponderSeconds_);
    figures->addRow(QStringLiteral("Services (s):"), serviceSeconds_);
    auto *top = new QHBoxLayout;
    top->addWidget(run, 0, Qt::AlignTop);
    top->addLayout(figures, 1);
    auto *found = new QWidget;
    auto *foundLayout = new QVBoxLayout(found);
    foundLayout->setContentsMargins(0, 0, 0, 0);
    foundLayout->addWidget(captioned(QStringLiteral("Providers"), providers_), 3);
    foundLayout->addWidget(provider_);
    foundLayout->addWidget(lamedbUnused_, 1);
    auto *readerSplit = new QSplitter(Qt::Horizontal);
    readerSplit->addWidget(found);
    readerSplit->addWidget(captioned(QStringLiteral("Text of the file"), lamedbText_));
    readerSplit->setStretchFactor(0, 2);
    readerSplit->setStretchFactor(1, 3);
    readerLayout->addLayout(top);
    readerLayout->addWidget(readerSplit, 1);

    tabs_ = new QTabWidget;
    tabs_->setObjectName("devTabs");
    tabs_->addTab(aids, QStringLiteral("Aids"));
    tabs_->addTab(reader, QStringLiteral("lamedb"));
    tabs_->addTab(buildAllChannelPage(), QStringLiteral("all_channel.dat"));
    // The doubled ampersand shows one ampersand in the tab title, since a single one would mark a
    // mnemonic.
    tabs_->addTab(buildSatellitePage(), QStringLiteral("Antennas && satellites"));

    auto *split = new QSplitter(Qt::Horizontal);
    split->addWidget(tabs_);
    split->addWidget(lines_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({3000, 2000}); // in proportion, whatever the width
    // Neither side can be dragged down to nothing.
    split->setChildrenCollapsible(false);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(split);

    // A click on a provider copies its text into the line edit below the list.
    connect(providers_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { provider_->setText(item->text()); });

    subscription_ = document_.subscribe([this](const Change &change) { followSet(change); });
    // followSet runs once at once with a WholeSet change, so the lists can reflect a set loaded
    // before the page was made.
    followSet(Change{Change::WholeSet});
}

QWidget *DeveloperPage::buildAllChannelPage()
{
    providerRecords_ = lineList(ids::developer::providerRecords);
    genreRecords_ = lineList(ids::developer::genreRecords);
    countryRecords_ = lineList(ids::developer::countryRecords);
    bouquetRecords_ = lineList(ids::developer::bouquetRecords);
    allRefEntries_ = lineList(ids::developer::allRefEntries);
    allChHeader_ = new QLabel;
    allChHeader_->setObjectName("allChHeader");
    allChHeader_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    allChHeader_->setToolTip(QStringLiteral("The u32 at 0, the u16 at 4, the bytes at 6 and 7, the u16s at 8 and 10, "
                                            "and the u16 at 275620"));
    clickedIndex_ = new QLabel;
    clickedIndex_->setObjectName(ids::developer::clickedIndex);
    // The minimum width keeps room for the index number.
    clickedIndex_->setMinimumWidth(40);

    auto *run = new ImageButton(QString());
    run->setObjectName(ids::developer::listAllChannelButton);
    // The tool tip names the file this button reads.
    run->setToolTip(QDir::toNativeSeparators(QStringLiteral("tmp/all_channel.dat")));
    run->setMinimumSize(90, 28);
    connect(run, &QAbstractButton::clicked, this, &DeveloperPage::listAllChannel);

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addWidget(run);
    auto *figures = new QFormLayout;
    figures->addRow(QStringLiteral("Header:"), allChHeader_);
    figures->addRow(QStringLiteral("Clicked index:"), clickedIndex_);
    top->addLayout(figures, 1);
    layout->addLayout(top);
    auto *grid = new QGridLayout;
    grid->addWidget(captioned(QStringLiteral("Providers"), providerRecords_), 0, 0);
    grid->addWidget(captioned(QStringLiteral("Genres"), genreRecords_), 0, 1);
    grid->addWidget(captioned(QStringLiteral("Countries"), countryRecords_), 0, 2);
    grid->addWidget(captioned(QStringLiteral("Bouquets"), bouquetRecords_), 1, 0);
    // All services spans one row and two columns, under genres and countries.
    grid->addWidget(captioned(QStringLiteral("All services"), allRefEntries_), 1, 1, 1, 2);
    layout->addLayout(grid, 1);

    // A click shows the clicked line's index.
    for (auto *list : {providerRecords_, genreRecords_, countryRecords_})
        connect(list, &QListWidget::itemClicked, this,
                [this, list](QListWidgetItem *item) { clickedIndex_->setText(QString::number(list->row(item))); });
    return page;
}

QWidget *DeveloperPage::buildSatellitePage()
{
    antennaRecords_ = lineList(ids::developer::antennaRecords);
    antennaRecords_->setToolTip(QStringLiteral("A click shows the antenna record on the satellite page"));
    transponderCounts_ = lineList(ids::developer::transponderCounts);
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(captioned(QStringLiteral("Antenna records"), antennaRecords_), 1);
    layout->addWidget(captioned(QStringLiteral("Transponders per satellite"), transponderCounts_), 1);
    connect(antennaRecords_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int r = antennaRecords_->row(item);
        // Rows past antennaRecordCount_ are appended link lines, so only clicks on true records
        // emit: with 5 records, row 3 emits 3 and row 6 emits nothing.
        if (r < antennaRecordCount_)
            emit antennaRecordChosen(r);
    });
    return page;
}

void DeveloperPage::followSet(const Change &change)
{
    // set is null when nothing is loaded, and each use below checks it.
    const auto *set = document_.set();
    // The antenna records; after an edit that computed DVBS.dat's links
    // again and did not read antenna_list.dat after them (the transponder
    // edits, the imports), the links it wrote follow them.
    if (change.has(Change::Satellites) || change.has(Change::Antenna)) {
        QStringList lines;
        if (set && set->hasAnt)
            lines = fromNames(devaids::antennaLines(set->antenna));
        // The count is taken before any link lines are appended, so it marks where the records
        // end.
        antennaRecordCount_ = static_cast<int>(lines.size());
        if (change.relinked && !change.antennaReadLast && set && set->hasDvbs)
            lines += fromNames(devaids::linkLines(set->satellites));
        refill(antennaRecords_, lines);
    }
    // Transponder counts are refilled only for a Satellites change; without DVBS data the list is
    // emptied.
    if (change.has(Change::Satellites))
        refill(transponderCounts_, set && set->hasDvbs ? fromNames(devaids::transponderCountLines(set->satellites))
                                                       : QStringList());
}

void DeveloperPage::listAllChannel()
{
    const QString path = allChannelPath();
    const QString native = QDir::toNativeSeparators(path);
    ByteImage image; // a missing file reads as empty
    if (QFileInfo(path).exists()) {
        QString error;
        auto read = readWholeFile(path, &error);
        // A read failure shows the error with the file's path two lines below it and stops.
        if (!read) {
            prompter_.message(this, Prompter::Icon::None, QStringLiteral("Kestrovan"),
                              error + QStringLiteral("\r\n\r\n") + native);
            return;
        }
        image = std::move(*read);
    }
    // devaids decides whether the image can be listed. A refusal titled "Failure" gets the
    // exclamation icon and the path added, and any other refusal shows plain.
    if (const auto refusal = devaids::allChannelRefusal(image)) {
        const bool failure = refusal->title == "Failure";
        QString text = QString::fromStdString(refusal->text);
        if (failure)
            text += QStringLiteral("\r\n\r\n") + native;
        prompter_.message(this, failure ? Prompter::Icon::Exclamation : Prompter::Icon::None,
                          QString::fromStdString(refusal->title), text);
        return;
    }
    const auto listing = devaids::listAllChannel(image);
    // The header shows as one line and each part of the listing goes into its own list.
    allChHeader_->setText(nameText(listing.header));
    refill(providerRecords_, fromNames(listing.providers));
    refill(genreRecords_, fromNames(listing.genres));
    refill(countryRecords_, fromNames(listing.countries));
    refill(bouquetRecords_, fromNames(listing.bouquets));
    refill(allRefEntries_, fromNames(listing.allRefs));
}

void DeveloperPage::listSatellites()
{
    // The shared list is emptied even with no set loaded, and then stays empty.
    lines_->clear();
    if (const auto *set = document_.set())
        for (const auto &line : devaids::satelliteTableLines(set->satellites))
            lines_->addItem(nameText(line));
}

void DeveloperPage::copyServiceExtract()
{
    auto *model = services_.model();
    auto *selection = services_.view()->selectionModel();
    const auto selected = selection->selectedRows();
    // Nothing is copied without a selected row.
    if (selected.isEmpty())
        return;
    const QModelIndex current = selection->currentIndex();
    // k is the current row when that row is selected, otherwise the first row selectedRows
    // returns. With rows 2 and 5 selected and current on 5, k is 5.
    const int k = current.isValid() && selection->isRowSelected(current.row()) ? current.row() : selected.first().row();
    std::vector<const ServiceRow *> visible;
    visible.reserve(static_cast<std::size_t>(model->rowCount()));
    // Every row the model holds now goes into visible, in model order, for the extract.
    for (int r = 0; r < model->rowCount(); ++r)
        visible.push_back(model->rowAt(r));
    QApplication::clipboard()->setText(
        nameText(devaids::serviceExtract(model->list(), visible, static_cast<std::size_t>(k))));
}

void DeveloperPage::testSatelliteFilter()
{
    auto *model = services_.model();
    // The model is emptied first, and at most one row, with no record behind it, is added back.
    model->setRows({});
    // The panel's satellite choice is turned into bytes with nameBytes for the test.
    const auto text = nameBytes(services_.satelliteChoice());
    if (const auto name = devaids::filterTestRow(model->list(), text))
        model->appendRowWithoutRecord(*name);
}

void DeveloperPage::restrictToFilterSatellite()
{
    auto *model = services_.model();
    // With no list loaded nothing changes; otherwise the rows are narrowed to those devaids finds
    // on kFilterTestSatellite.
    if (const auto *list = model->list())
        model->restrictTo(devaids::rowsOnSatellite(*list, model->rows(), devaids::kFilterTestSatellite));
}

void DeveloperPage::dumpSatelliteFiles()
{
    const auto result = dumpSatelliteImages(document_.set(), dumpFolder());
    // The status shows an error first, then an empty dump, then the names written, joined by
    // commas.
    if (!result.error.isEmpty())
        dumpStatus_->setText(result.error);
    else if (result.written.isEmpty())
        dumpStatus_->setText(QStringLiteral("Nothing to write."));
    else
        dumpStatus_->setText(QStringLiteral("Written: ") + result.written.join(QStringLiteral(", ")));
}

void DeveloperPage::readLamedb()
{
    // The three lists are emptied before reading, so a failed or non-database read leaves them
    // empty.
    lines_->clear();
    lamedbUnused_->clear();
    providers_->clear();
    // readFile gives one result holding the failure title and text, the file's text, the parsed
    // contents and two timings.
    const auto run = lamedb::readFile(lamedbPath());
    if (!run.failure.isEmpty()) {
        prompter_.message(this, Prompter::Icon::Exclamation, run.failureTitle, run.failure);
        return;
    }
    // The file's text shows even when the contents are no database; that case then ends the run
    // before the figures.
    lamedbText_->setPlainText(run.text);
    const auto &contents = run.contents;
    if (!contents.isDatabase())
        return;
    version_->setText(contents.version);
    lines_->addItems(contents.transponders.items);
    transponderSeconds_->setText(seconds(run.transponderSeconds));
    serviceSeconds_->setText(seconds(run.serviceSeconds));
    // With no providers one blank item is added, so the list shows a single empty row rather than
    // nothing.
    if (contents.providers.items.isEmpty())
        providers_->addItem(QString());
    else
        providers_->addItems(contents.providers.items);
}

} // namespace kestrovan
