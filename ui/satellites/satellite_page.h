// The "Organize Sat && TP" page: the satellites of DVBS.dat and the
// transponders of the chosen one, with the buttons that add, update and
// delete them, and three forms: the chosen satellite's name and position,
// its antenna record from antenna_list.dat and the chosen transponder's
// tuning. Its last frame opens and saves the two files by themselves and
// starts the imports, which run in a satellites::ImportRunner.
#pragma once

#include "core/document.h"
#include "satellites/page_request.h"
#include "satellites/satellite_edits.h"
#include "ui/edit_runner.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListView;

namespace kestrovan {

class AntennaForm;
class BusyBar;
class ImageButton;
class KingOfSatChooser;
class Prompter;
class SatelliteForm;
struct FileSetMessage;
class TransponderForm;

namespace satellites {
class ImportRunner;
class SatelliteListModel;
class TransponderListModel;
struct ImportMessage;
} // namespace satellites

class SatellitePage : public QWidget {
    Q_OBJECT
public:
    SatellitePage(Document &document, Prompter &prompter, QWidget *parent = nullptr);
    ~SatellitePage() override;

    // Selects satellite `index` and shows it: its transponders (the last one
    // selected), its antenna record, its name and position. An index outside
    // the list leaves no satellite selected.
    void selectSatellite(int index);
    int selectedSatellite() const; // -1: none
    int selectedTransponder() const; // -1: none

    // Status panels 3 to 5 of this page: the satellite count, the selected
    // satellite and its transponder count.
    QStringList statusTexts() const;

    // Chooses transponder t of the chosen satellite (-1: none).
    void selectTransponder(int t);
    // Shows antenna record r in the antenna frame and r in the count label,
    // whichever satellite is chosen; writes nothing. Nothing happens when
    // antenna_list.dat holds no record r.
    void showAntennaRecordOf(int r);

    // "Open : antenna_list.dat  &&  DVBS.dat": the two files, each chosen in
    // its own dialog, replace the loaded ones once both are read.
    void openSatelliteFiles();
    // "Save : antenna_list.dat  &&  DVBS.dat": both into a chosen folder.
    void saveSatelliteFiles();
    void addSatellite();
    void updateSatellite();
    void deleteSatellite();
    void addTransponder();
    void updateTransponder();
    void deleteTransponder();

    // "Import from satellites.xml": the chosen file replaces both files; it
    // is read away from the window, which stays usable meanwhile.
    void importSatellitesXml();
    // "Import OLD": satellites.xml in the program folder, added as the edit
    // fields would add it.
    void importSatellitesXmlOld();
    // "Import from KingOfSat": the chooser; its "Download" replaces both
    // files by the chosen satellites' pages.
    void importFromKingOfSat();
    // "Update TPs from KingOfSat": the chosen satellite's transponders from
    // its page.
    void updateTpsFromKingOfSat();
    // Whether an import is under way (its buttons are off meanwhile).
    bool importRunning() const;
    // A send or a receive holds the tmp folder: the pair's save waits for
    // its end, as the window's open and save do.
    void setTransferring(bool busy);
    // The time and size limits of every page request.
    void setPageLimits(const satellites::PageLimits &limits);
    KingOfSatChooser *chooser() const;

    // What the edit fields hold, as the editors take it.
    satellites::SatelliteEdit satelliteEdit() const;
    satellites::TransponderEdit transponderEdit() const;

signals:
    void statusTextsChanged(const QString &panel3, const QString &panel4, const QString &panel5);
    // What a running import is doing ("DL : 19.2E"), for the status window;
    // closed when it ends.
    void importStatus(const QString &text);
    void importStatusClosed();

private:
    QWidget *buildListFrame();
    QWidget *buildFileFrame();
    ImageButton *button(QLatin1StringView id, const char *caption, void (SatellitePage::*action)());

    void showMessage(const satellites::ImportMessage &message);
    // A file that could not be read or written: "Failure" with the
    // exclamation mark, the program's own messages without.
    void showFailure(const FileSetMessage &failure);
    // What the open did before it read a file (a save it completed).
    void showNotice(const FileSetMessage &notice);
    void setImportRunning(bool running);

    // A new set: everything shown before is dropped, the last satellite
    // comes up chosen.
    void showNewSet();
    // DVBS.dat or antenna_list.dat changed: the same satellite and
    // transponder stay chosen where they still exist.
    void showChanges(const Change &change);
    void showSite();
    void showSatellite(int s);
    void showTransponder(int t);
    void clearForms();
    void announceStatus();

    const dvbs::Satellite *satellite(int s) const;

    Document &document_;
    Prompter &prompter_;
    EditRunner runner_;
    satellites::ImportRunner *imports_;
    Document::Subscription subscription_;
    bool filling_ = false;
    bool transferring_ = false; // a send or a receive runs

    satellites::SatelliteListModel *satelliteModel_;
    satellites::TransponderListModel *transponderModel_;
    QListView *satelliteList_; // List3
    QListView *transponderList_; // List5
    QLabel *satCountLabel_; // Label1
    QLabel *tpCountLabel_; // Label4

    AntennaForm *antennaForm_; // Frame3
    SatelliteForm *satelliteForm_; // Frame1
    TransponderForm *transponderForm_; // Frame4

    ImageButton *openSatFilesButton_; // Button1
    ImageButton *saveSatFilesButton_; // Button15
    ImageButton *deleteSatButton_; // Button3
    ImageButton *addSatButton_; // Button4
    ImageButton *updateSatButton_; // Button5
    ImageButton *deleteTpButton_; // Button6
    ImageButton *addTpButton_; // Button7
    ImageButton *updateTpButton_; // Button8
    ImageButton *importXmlOldButton_; // Button9
    ImageButton *importXmlButton_; // Button10
    ImageButton *importKingOfSatButton_; // Button11
    ImageButton *updateTpsFromKingOfSatButton_; // Button22
    BusyBar *importBusyBar_; // VistaProgress1

    QPointer<KingOfSatChooser> chooser_;
};

} // namespace kestrovan
