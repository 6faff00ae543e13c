/*
 * Builds the developer tab's widgets and carries out its commands, each reading the loaded set,
 * the service list panel or a file in the tmp folder. The constructor gives each button an object
 * name and wires its click to one handler. The Aids tab and the lamedb tab share one text list to
 * their right, so the satellite table and the lamedb transponders replace each other there. The
 * service commands work on the model and view of the ServiceListPanel, and the satellite copy goes
 * through dumpSatelliteImages, whose result becomes the status label text.
 */
#include "developer_page.h"

#include "core/developer_aids.h"
#include "core/names.h"
#include "link/file_set.h"
#include "link/program_folder.h"
#include "services/lamedb_reader.h"
#include "services/service_model.h"
#include "ui/image_button.h"
#include "ui/prompter.h"
#include "ui/service_list_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kestrovan {

namespace {

// Turns name bytes of the set into a QString through the UTF-16 text decodeName returns.
QString fromName(const std::string &bytes)
{
    return QString::fromStdU16String(decodeName(bytes));
}

// Fixed notation with four decimals: 0.012345 becomes "0.0123" and 2 becomes "2.0000".
QString seconds(double s)
{
    return QString::number(s, 'f', 4);
}

} // namespace

DumpResult dumpSatelliteImages(const SettingsSet *set, const QString &folder)
{
    DumpResult result;
    // The folder is made before any file, so a failure here leaves the folder's files untouched
    // and written empty.
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    // Antenna list first, then DVBS; a missing set, or a set without the matching flag, yields a
    // null image for that entry.
    const struct {
        const char *name;
        const ByteImage *image;
    } files[] = {
        {kAntennaFile, set && set->hasAnt ? &set->ant : nullptr},
        {kDvbsFile, set && set->hasDvbs ? &set->dvbs : nullptr},
    };
    for (const auto &f : files) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(f.name));
        // A null or empty image removes any older copy, so the folder shows no file from an
        // earlier run: with only the antenna image held, written ends with just the antenna name
        // and an earlier DVBS copy is deleted.
        if (!f.image || f.image->size() == 0) {
            QFile::remove(path);
            continue;
        }
        QString error;
        // The first failed write ends the loop; written keeps the names already written, so a DVBS
        // failure still reports the antenna file as written.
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
    // Only the exact value 1 turns the tab on; "true" or "01" do not.
    return qEnvironmentVariable("KESTROVAN_DEVELOPER") == QLatin1String("1");
}

QString DeveloperPage::dumpFolder()
{
    return QDir(tmpFolder()).filePath(QStringLiteral("test"));
}

QString DeveloperPage::lamedbPath()
{
    return QDir(tmpFolder()).filePath(QStringLiteral("lamedb"));
}

DeveloperPage::DeveloperPage(Document &document, Prompter &prompter, ServiceListPanel &services, QWidget *parent)
    : QWidget(parent), document_(document), prompter_(prompter), services_(services)
{
    // Both helpers give the button an object name, so it can be found by name, and connect its
    // click to a member handler of this page.
    auto button = [this](const char *name, const QString &caption, void (DeveloperPage::*handler)()) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    auto imageButton = [this](const char *name, const QString &caption, void (DeveloperPage::*handler)()) {
        auto *b = new ImageButton(caption);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QAbstractButton::clicked, this, handler);
        return b;
    };

    // Returns the widget it names, so creating and naming fit in one assignment.
    auto named = [](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    lines_ = named(new QListWidget, "List11");
    providers_ = named(new QListWidget, "List13");
    provider_ = named(new QLineEdit, "Text17");
    version_ = named(new QLabel, "Label7");
    transponderSeconds_ = named(new QLabel, "Label8");
    serviceSeconds_ = named(new QLabel, "Label9");
    dumpStatus_ = named(new QLabel, "dumpStatus");
    dumpStatus_->setWordWrap(true);

    // The aids over the loaded set.
    auto *aids = new QWidget;
    auto *aidsLayout = new QVBoxLayout(aids);
    auto *serviceBox = new QGroupBox(QStringLiteral("Service list"));
    auto *serviceLayout = new QVBoxLayout(serviceBox);
    serviceLayout->addWidget(button("Command5", QStringLiteral("Clipboard"), &DeveloperPage::copyServiceExtract));
    serviceLayout->addWidget(button("Command3", QStringLiteral("Command3"), &DeveloperPage::testSatelliteFilter));
    serviceLayout->addWidget(
        imageButton("Button17", QStringLiteral("Button14"), &DeveloperPage::restrictToFilterSatellite));
    auto *satBox = new QGroupBox(QStringLiteral("Satellites"));
    auto *satLayout = new QVBoxLayout(satBox);
    satLayout->addWidget(button("Command2", QStringLiteral("Command2"), &DeveloperPage::listSatellites));
    satLayout->addWidget(button("Command4", QStringLiteral("SNIMI"), &DeveloperPage::dumpSatelliteFiles));
    satLayout->addWidget(dumpStatus_);
    aidsLayout->addWidget(serviceBox);
    aidsLayout->addWidget(satBox);
    aidsLayout->addStretch();

    // The lamedb reader.
    auto *reader = new QWidget;
    auto *readerLayout = new QVBoxLayout(reader);
    auto *run = imageButton("Button13", QString(), &DeveloperPage::readLamedb);
    run->setToolTip(QDir::toNativeSeparators(QStringLiteral("tmp/lamedb")));
    run->setMinimumSize(90, 28);
    auto *figures = new QFormLayout;
    figures->addRow(QStringLiteral("Version:"), version_);
    figures->addRow(QStringLiteral("Transponders (s):"), transponderSeconds_);
    figures->addRow(QStringLiteral("Services (s):"), serviceSeconds_);
    readerLayout->addWidget(run, 0, Qt::AlignLeft);
    readerLayout->addLayout(figures);
    readerLayout->addWidget(providers_, 1);
    readerLayout->addWidget(provider_);

    tabs_ = new QTabWidget;
    tabs_->setObjectName("devTabs");
    tabs_->addTab(aids, QStringLiteral("Aids"));
    tabs_->addTab(reader, QStringLiteral("lamedb"));

    // The tabs get two fifths of the width and the shared text list three fifths.
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(tabs_, 2);
    layout->addWidget(lines_, 3);

    // Clicking a provider copies its text into the line edit below the list.
    connect(providers_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { provider_->setText(item->text()); });
}

void DeveloperPage::listSatellites()
{
    // Cleared first, and left empty when no set is loaded.
    lines_->clear();
    if (const auto *set = document_.set())
        for (const auto &line : devaids::satelliteTableLines(set->satellites))
            lines_->addItem(fromName(line));
}

void DeveloperPage::copyServiceExtract()
{
    auto *model = services_.model();
    auto *selection = services_.view()->selectionModel();
    const auto selected = selection->selectedRows();
    // Nothing is copied while no service row is selected.
    if (selected.isEmpty())
        return;
    const QModelIndex current = selection->currentIndex();
    // The current row counts only when it is itself selected; otherwise the first entry of
    // selectedRows() is taken. With rows 2 and 5 selected and the cursor on 5, k is 5; with the
    // cursor on an unselected row 3, k is the row of the first of those two entries.
    const int k = current.isValid() && selection->isRowSelected(current.row()) ? current.row() : selected.first().row();
    std::vector<const ServiceRow *> visible;
    // Every row the model shows, in its order, so k indexes the same row here as in the view.
    visible.reserve(static_cast<std::size_t>(model->rowCount()));
    for (int r = 0; r < model->rowCount(); ++r)
        visible.push_back(model->rowAt(r));
    QApplication::clipboard()->setText(
        fromName(devaids::serviceExtract(model->list(), visible, static_cast<std::size_t>(k))));
}

void DeveloperPage::testSatelliteFilter()
{
    auto *model = services_.model();
    // The rows are emptied first, so after the test the list holds at most the one row
    // filterTestRow yields.
    model->setRows({});
    // The satellite choice is found by object name among the panel's children; without that combo
    // the encoded text is empty.
    const auto *choice = services_.findChild<QComboBox *>(QStringLiteral("Combo15"));
    const auto text = encodeName((choice ? choice->currentText() : QString()).toStdU16String());
    if (const auto name = devaids::filterTestRow(model->list(), text))
        model->appendRowWithoutRecord(*name);
}

void DeveloperPage::restrictToFilterSatellite()
{
    auto *model = services_.model();
    // Without a loaded list nothing changes; otherwise the shown rows are narrowed to those
    // devaids puts on its filter test satellite.
    if (const auto *list = model->list())
        model->restrictTo(devaids::rowsOnSatellite(*list, model->rows(), devaids::kFilterTestSatellite));
}

void DeveloperPage::dumpSatelliteFiles()
{
    const auto result = dumpSatelliteImages(document_.set(), dumpFolder());
    // An error wins; with no error and no file written the status says so, otherwise it names the
    // files in the order written.
    dumpStatus_->setText(result.error.isEmpty()
                             ? (result.written.isEmpty() ? QStringLiteral("Nothing to write.")
                                                         : QStringLiteral("Written: ") + result.written.join(", "))
                             : result.error);
}

void DeveloperPage::readLamedb()
{
    // Both lists are cleared before reading, so a failed or non-database read leaves them empty
    // while the three labels keep the previous run's values.
    lines_->clear();
    providers_->clear();
    const auto run = lamedb::readFile(lamedbPath());
    // A read failure is shown as an exclamation message with its own title, and the page stops
    // there.
    if (!run.failure.isEmpty()) {
        prompter_.message(this, Prompter::Icon::Exclamation, run.failureTitle, run.failure);
        return;
    }
    const auto &contents = run.contents;
    if (!contents.isDatabase())
        return;
    version_->setText(contents.version);
    lines_->addItems(contents.transponders.items);
    transponderSeconds_->setText(seconds(run.transponderSeconds));
    serviceSeconds_->setText(seconds(run.serviceSeconds));
    // An empty provider table still gets one blank line in the list.
    if (contents.providers.items.isEmpty())
        providers_->addItem(QString());
    else
        providers_->addItems(contents.providers.items);
}

} // namespace kestrovan
