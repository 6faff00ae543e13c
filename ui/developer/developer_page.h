// The developer tab: views of the loaded set for the developer, shown only
// when KESTROVAN_DEVELOPER=1 is set. The satellite table as text, an extract
// of the service list onto the clipboard, two tests of the satellite
// filter, a copy of the satellite files as they stand in memory, the
// antenna records and transponder counts of the loaded set, the fixed
// tables of the all_channel.dat in the tmp folder, and the lamedb reader.
// None of them changes a loaded image.
#pragma once

#include "core/document.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

namespace kestrovan {

class ImageButton;
class Prompter;
class ServiceListPanel;

// What a copy of the satellite files into a folder did.
struct DumpResult {
    QStringList written; // file names, in the order written
    QString error; // the first failure, or empty
};
// Writes antenna_list.dat and then DVBS.dat of the set, as they are in
// memory, into the folder (created when missing), each beside its target
// and renamed over it. An image that holds no file is not written, and an
// earlier copy of it is removed.
DumpResult dumpSatelliteImages(const SettingsSet *set, const QString &folder);

class DeveloperPage : public QWidget {
    Q_OBJECT
public:
    // True when the environment asks for the developer tab.
    static bool wanted();

    DeveloperPage(Document &document, Prompter &prompter, ServiceListPanel &services, QWidget *parent = nullptr);

    // The folder the satellite files are copied into.
    static QString dumpFolder();
    // The database the lamedb reader reads.
    static QString lamedbPath();
    // The all_channel.dat whose fixed tables the developer lists.
    static QString allChannelPath();

    void listSatellites(); // Command2
    void copyServiceExtract(); // Command5
    void testSatelliteFilter(); // Command3
    void restrictToFilterSatellite(); // Button17
    void dumpSatelliteFiles(); // Command4
    void readLamedb(); // Button13
    // Lists the fixed tables of allChannelPath(), read into an image of its
    // own: the loaded set is not touched.
    void listAllChannel(); // Button12

signals:
    // A line of the antenna list that is an antenna record was clicked.
    void antennaRecordChosen(int record);

private:
    // The antenna list and the transponder counts follow the loaded set.
    void followSet(const Change &change);
    QWidget *buildAllChannelPage();
    QWidget *buildSatellitePage();

    Document::Subscription subscription_;
    Document &document_;
    Prompter &prompter_;
    ServiceListPanel &services_;
    QTabWidget *tabs_; // devTabs
    QListWidget *lines_; // List11
    QListWidget *providers_; // List13
    QLineEdit *provider_; // Text17
    QLabel *version_; // Label7
    QLabel *transponderSeconds_; // Label8
    QLabel *serviceSeconds_; // Label9
    QLabel *dumpStatus_;
    QListWidget *lamedbUnused_; // List12: cleared by the reader, never filled
    QPlainTextEdit *lamedbText_; // RichT3

    QLabel *allChHeader_;
    QListWidget *providerRecords_; // List2
    QListWidget *genreRecords_; // List7
    QListWidget *countryRecords_; // List8
    QListWidget *bouquetRecords_; // List9
    QListWidget *allRefEntries_; // List10
    QLabel *clickedIndex_; // Label6

    QListWidget *antennaRecords_; // List1
    int antennaRecordCount_ = 0; // the lines of List1 that are antenna records
    QListWidget *transponderCounts_; // List6
};

} // namespace kestrovan
