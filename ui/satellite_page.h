// The "Organize Sat && TP" page: the satellites of DVBS.dat and the
// transponders of the chosen one, with the satellite's name and position, its
// antenna record from antenna_list.dat and the chosen transponder's tuning;
// the buttons that open and save the two files by themselves and add, update
// and delete satellites and transponders.
#pragma once

#include "core/document.h"
#include "satellites/page_request.h"
#include "satellites/satellite_edits.h"
#include "satellites/satellite_texts.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QThread;

namespace kestrovan {

class BusyBar;
class ImageButton;
class KingOfSatChooser;
class Prompter;

namespace satellites {
class KingOfSatDownload;
class SatelliteListModel;
class TransponderListModel;
struct DownloadResult;
struct XmlSatellites;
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
    bool importRunning() const { return importRunning_; }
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
    QWidget *buildAntennaFrame();
    QWidget *buildSatelliteFrame();
    QWidget *buildTransponderFrame();
    QWidget *buildFileFrame();
    ImageButton *button(QLatin1StringView objectName, const char *caption, void (SatellitePage::*action)());

    // Runs an edit through the document; a refusal is shown. `moves` says
    // which records the edit adds, deletes or moves; `structural` is true
    // for satellites with their antenna records, false for none.
    EditResult runEdit(RecordMoves moves, const std::function<EditResult(SatelliteImages)> &edit);
    EditResult runEdit(bool structural, const std::function<EditResult(SatelliteImages)> &edit);
    void showFailure(const QString &title, const QString &text);
    void setImportRunning(bool running);
    void xmlRead(const satellites::XmlSatellites &xml);
    void startDownload(const QStringList &lines, const QStringList &rows, const std::vector<int> &chosen);
    void downloaded(const satellites::DownloadResult &result);
    void tpsDownloaded(int s, const QString &name, const satellites::PageReply &reply);
    // Stops a running download when another set comes in.
    void stopImportsFor(const Change &change);

    // A new set: everything shown before is dropped, the last satellite
    // comes up chosen.
    void showNewSet();
    // DVBS.dat or antenna_list.dat changed: the same satellite and
    // transponder stay chosen where they still exist.
    void showChanges(const Change &change);
    void showSite();
    void showSatellite(int s);
    void showTransponder(int t);
    void showAntennaRecord(const satellites::AntennaFields &fields);
    void clearAntennaRecord();
    void clearSatelliteFields();
    void clearTransponderFields();
    // The interlocks: "LNB freq.:" only for "USER DEF.", "DiSEqC 1.2 P :"
    // only for "DiSEqC 1.2" (it goes back to 0 otherwise), the three switch
    // fields only for "Combination".
    void lnbTypeChanged();
    void motorChanged();
    void updateDependentFields();
    void announceStatus();

    const dvbs::Satellite *satellite(int s) const;

    Document &document_;
    Prompter &prompter_;
    Document::Subscription subscription_;
    bool filling_ = false;

    satellites::SatelliteListModel *satelliteModel_;
    satellites::TransponderListModel *transponderModel_;
    QListView *satelliteList_; // List3
    QListView *transponderList_; // List5
    QLabel *satCountLabel_; // Label1
    QLabel *tpCountLabel_; // Label4

    QLineEdit *satNameEdit_; // Text9
    QLineEdit *satPositionEdit_; // Text10
    QComboBox *satEastWestCombo_; // Combo8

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

    QLineEdit *tpFrequencyEdit_; // Text16
    QLineEdit *tpNidEdit_; // Text11
    QLineEdit *tpTidEdit_; // Text12
    QLineEdit *tpSymbolRateEdit_; // Text13
    QComboBox *fecCombo_; // Combo9
    QComboBox *polCombo_; // Combo10
    QComboBox *pilotCombo_; // Combo11
    QComboBox *systemCombo_; // Combo12
    QComboBox *modulationCombo_; // Combo13
    QLineEdit *tpWeFlagEdit_; // Text14
    QLineEdit *tpPositionEdit_; // Text15
    QComboBox *tpEastWestCombo_; // Combo14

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

    bool importRunning_ = false;
    QThread *xmlReader_ = nullptr;
    QPointer<KingOfSatChooser> chooser_;
    satellites::KingOfSatDownload *download_;
    satellites::PageRequest *tpRequest_;
    satellites::PageLimits pageLimits_;
};

} // namespace kestrovan
