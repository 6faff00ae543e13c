// The object names of the window's controls, each under a name that says
// what the control is for. The widgets take them with setObjectName; the
// tests find the controls by them. Nothing in the program looks a control up
// by its name: it keeps the pointer, or an accessor or a signal gives it.
//
// The dialogs name their controls on their own ("Button1" is OK in every
// dialog), so each dialog has a namespace of its own.
#pragma once

#include <QLatin1StringView>
#include <QString>

#include <array>

namespace kestrovan::ids {

using namespace Qt::Literals::StringLiterals;
using Id = QLatin1StringView;

// --- The main window ---------------------------------------------------------
inline constexpr Id mainWindow = "Form1"_L1;
inline constexpr Id pageTabs = "SSTab1"_L1; // "Organize List", "Organize Sat && TP", "Options"
inline constexpr Id statusBar = "StatusBar1"_L1;
// The five panels of the status bar are named "StatusBar1.Panel1" to "...5".
inline QString statusPanel(int panel) { return statusBar + u".Panel"_s + QString::number(panel); }
// The captions over the lists are "Text21(0)" to "Text21(12)": 0 "Country
// details", 1 "Country", 7 "Genre details", 8 "Genre", 9 "User Bouquet
// details", 10 "Bouquets", 11 "All Channel TV", 12 "All Channel Radio".
inline QString caption(int index) { return u"Text21("_s + QString::number(index) + u')'; }

inline constexpr Id fileMenu = "File"_L1;
inline constexpr Id openAction = "Open"_L1;
inline constexpr Id saveAction = "Save"_L1;
inline constexpr Id exitAction = "exit"_L1;
inline constexpr Id organizeListAction = "OrganizeList"_L1;
inline constexpr Id receiveAction = "qqqw"_L1;
inline constexpr Id sendAction = "qqqww"_L1;
inline constexpr Id organizeSatAction = "OrganizeSatTP"_L1;
inline constexpr Id optionsAction = "Options"_L1;
inline constexpr Id aboutAction = "About"_L1;

// --- "Organize List" ---------------------------------------------------------
inline constexpr Id listTabs = "SSTab3"_L1; // "All Ch.", "FAV.", "Genre", "Country"
inline constexpr Id serviceList = "ListView1"_L1;
inline constexpr Id serviceSearch = "Text18"_L1;
inline constexpr Id satelliteFilter = "Combo15"_L1;
inline constexpr Id typeFilter = "Combo16"_L1;
inline constexpr Id onlyHdCheck = "Check4"_L1;
inline constexpr Id serviceMenu = "D3"_L1;
inline constexpr Id lockAction = "D3_1"_L1;
inline constexpr Id unlockAction = "D3_2"_L1;
inline constexpr Id insertHdFlagAction = "D3_3"_L1;
inline constexpr Id removeHdFlagAction = "D3_4"_L1;
inline constexpr Id editServiceAction = "D3_0"_L1;
inline constexpr Id openFilesButton = "Button31"_L1;
inline constexpr Id saveFilesButton = "Button32"_L1;
inline constexpr Id receiveButton = "Button16"_L1;
inline constexpr Id sendButton = "Button24"_L1;
inline constexpr Id profileCombo = "Combo17"_L1;
inline constexpr Id uploadBusyBar = "VistaProgress2"_L1;

// "All Ch.": the TV and radio order.
inline constexpr Id tvOrderList = "ListView8"_L1;
inline constexpr Id radioOrderList = "ListView9"_L1;
inline constexpr Id tvOrderMenu = "D6"_L1;
inline constexpr Id tvLocateAction = "D6_1"_L1;
inline constexpr Id radioOrderMenu = "D7"_L1;
inline constexpr Id radioLocateAction = "D7_1"_L1;

// "FAV.": the bouquets and their items.
inline constexpr Id bouquetList = "ListView5"_L1;
inline constexpr Id bouquetItemList = "ListView2"_L1;
inline constexpr Id updateBouquetItemsButton = "Button19"_L1;
inline constexpr Id bouquetUpButton = "Button20"_L1;
inline constexpr Id bouquetDownButton = "Button21"_L1;
inline constexpr Id bouquetItemMenu = "D4"_L1;
inline constexpr Id deleteItemAction = "D4_3"_L1;
inline constexpr Id cutItemsAction = "D4_0"_L1;
inline constexpr Id copyItemsAction = "D4_1"_L1;
inline constexpr Id pasteItemsAction = "D4_2"_L1;
inline constexpr Id locateItemAction = "D4_4"_L1;
inline constexpr Id bouquetMenu = "D5"_L1;
inline constexpr Id removeBouquetAction = "D5_1"_L1;
inline constexpr Id insertBouquetAction = "D5_2"_L1;
inline constexpr Id addBouquetAction = "D5_3"_L1;
inline constexpr Id renameBouquetAction = "D5_4"_L1;
inline constexpr Id cutBouquetAction = "D5_5"_L1;
inline constexpr Id copyBouquetAction = "D5_6"_L1;
inline constexpr Id pasteBouquetAction = "D5_7"_L1;
inline constexpr Id bouquetNameDialog = "Form3"_L1;

// "Genre" and "Country".
inline constexpr Id genreList = "ListView11"_L1;
inline constexpr Id genreMemberList = "ListView10"_L1;
inline constexpr Id countryList = "ListView13"_L1;
inline constexpr Id countryMemberList = "ListView12"_L1;
inline constexpr Id genreMenu = "D8"_L1;
inline constexpr Id removeGenreAction = "D8_1"_L1;
inline constexpr Id insertGenreAction = "D8_2"_L1;
inline constexpr Id addGenreAction = "D8_3"_L1;
inline constexpr Id genreMenuBreak = "miBreak7"_L1;
inline constexpr Id renameGenreAction = "D8_4"_L1;
inline constexpr Id genreMemberMenu = "D9"_L1;
inline constexpr Id genreMemberDeleteAction = "D9_1"_L1;
inline constexpr Id genreMemberFirstBreak = "miBreak10"_L1;
inline constexpr Id genreMemberPasteAction = "D9_3"_L1;
inline constexpr Id genreMemberSecondBreak = "miBreak8"_L1;
inline constexpr Id genreMemberLocateAction = "D9_2"_L1;
inline constexpr Id countryMemberMenu = "D10"_L1;
inline constexpr Id countryMemberDeleteAction = "D10_1"_L1;
inline constexpr Id countryMemberFirstBreak = "miBreak11"_L1;
inline constexpr Id countryMemberPasteAction = "D10_3"_L1;
inline constexpr Id countryMemberSecondBreak = "miBreak9"_L1;
inline constexpr Id countryMemberLocateAction = "D10_2"_L1;
inline constexpr Id genreNameDialog = "Form6"_L1;

// --- "Organize Sat && TP" ----------------------------------------------------
inline constexpr Id satelliteFrame = "Frame1"_L1;
inline constexpr Id listFrame = "Frame2"_L1; // the two lists and their buttons
inline constexpr Id antennaFrame = "Frame3"_L1;
inline constexpr Id transponderFrame = "Frame4"_L1;
inline constexpr Id fileFrame = "Frame8"_L1; // the open, save and import buttons

inline constexpr Id satelliteList = "List3"_L1;
inline constexpr Id transponderList = "List5"_L1;
inline constexpr Id satelliteCount = "Label1"_L1; // the count, or the chosen index
inline constexpr Id transponderCount = "Label4"_L1;
inline constexpr Id addSatelliteButton = "Button4"_L1;
inline constexpr Id updateSatelliteButton = "Button5"_L1;
inline constexpr Id deleteSatelliteButton = "Button3"_L1;
inline constexpr Id addTransponderButton = "Button7"_L1;
inline constexpr Id updateTransponderButton = "Button8"_L1;
inline constexpr Id deleteTransponderButton = "Button6"_L1;
inline constexpr Id openSatelliteFilesButton = "Button1"_L1;
inline constexpr Id saveSatelliteFilesButton = "Button15"_L1;
inline constexpr Id importXmlButton = "Button10"_L1;
inline constexpr Id importXmlOldButton = "Button9"_L1;
inline constexpr Id importKingOfSatButton = "Button11"_L1;
inline constexpr Id updateTpsFromKingOfSatButton = "Button22"_L1;
inline constexpr Id importBusyBar = "VistaProgress1"_L1;

// The satellite.
inline constexpr Id satelliteName = "Text9"_L1;
inline constexpr Id satellitePosition = "Text10"_L1;
inline constexpr Id satelliteEastWest = "Combo8"_L1;
// The site and the antenna record.
inline constexpr Id longitude = "Text2"_L1;
inline constexpr Id latitude = "Text3"_L1;
inline constexpr Id maxSatellites = "Text4"_L1;
inline constexpr Id netIndex = "Text5"_L1;
inline constexpr Id nitSearch = "Combo1"_L1;
inline constexpr Id tsel = "Text6"_L1;
inline constexpr Id lnbType = "Combo2"_L1;
inline constexpr Id lnbFrequency = "Text7"_L1;
inline constexpr Id power = "Combo3"_L1;
inline constexpr Id tone22k = "Combo4"_L1;
inline constexpr Id switch12v = "Combo5"_L1;
inline constexpr Id diseqc = "Combo6"_L1;
inline constexpr Id committedSwitch = "Combo18"_L1;
inline constexpr Id uncommittedSwitch = "Combo19"_L1;
inline constexpr Id combinationOrder = "Combo20"_L1;
inline constexpr Id motor = "Combo7"_L1;
inline constexpr Id motorPosition = "Text8"_L1;
// The transponder.
inline constexpr Id tpFrequency = "Text16"_L1;
inline constexpr Id tpNid = "Text11"_L1;
inline constexpr Id tpTid = "Text12"_L1;
inline constexpr Id tpSymbolRate = "Text13"_L1;
inline constexpr Id tpFec = "Combo9"_L1;
inline constexpr Id tpPolarisation = "Combo10"_L1;
inline constexpr Id tpPilot = "Combo11"_L1;
inline constexpr Id tpSystem = "Combo12"_L1;
inline constexpr Id tpModulation = "Combo13"_L1;
inline constexpr Id tpWeFlag = "Text14"_L1;
inline constexpr Id tpPosition = "Text15"_L1;
inline constexpr Id tpEastWest = "Combo14"_L1;

// --- "Options" ---------------------------------------------------------------
inline constexpr Id profileButtonFrame = "Frame5"_L1;
inline constexpr Id profileListFrame = "Frame6"_L1;
inline constexpr Id connectionFrame = "Frame7"_L1;
inline constexpr Id profileList = "List102"_L1;
inline constexpr Id profileName = "Text108"_L1;
inline constexpr Id host = "Text102"_L1;
inline constexpr Id user = "Text103"_L1;
inline constexpr Id password = "Text104"_L1;
inline constexpr Id ftpPort = "Text120"_L1;
inline constexpr Id telnetPort = "Text119"_L1;
inline constexpr Id passiveCheck = "Check10"_L1;
inline constexpr Id prompt = "Text121"_L1;
inline constexpr Id colorSwatch = "Text110"_L1;
inline constexpr Id addProfileButton = "Button26"_L1;
inline constexpr Id removeProfileButton = "Button27"_L1;
inline constexpr Id updateProfileButton = "Button28"_L1;
inline constexpr Id setForeColorButton = "Button18"_L1;
inline constexpr Id testConnectionButton = "Button29"_L1;
inline constexpr Id testLoginButton = "Button30"_L1;
inline constexpr Id restartButton = "Button25"_L1;
inline constexpr Id telnetConsole = "Rich102"_L1;

// --- The program's own controls ----------------------------------------------
inline constexpr Id busyBar = "VistaProgress"_L1; // until its owner names it
inline constexpr Id transferStrip = "Picture1"_L1;
inline constexpr Id transferTimer = "Timer2"_L1;

// --- The windows and dialogs -------------------------------------------------
inline constexpr Id kingOfSatChooser = "Form2"_L1;
inline constexpr Id serviceDialog = "Form4"_L1;
inline constexpr Id statusWindow = "Form5"_L1;
inline constexpr Id aboutDialog = "frmAboutCredits"_L1;

// The KingOfSat chooser.
namespace chooser {
inline constexpr Id list = "List4"_L1;
inline constexpr Id download = "Button1"_L1;
} // namespace chooser

// The bouquet and genre name dialogs.
namespace nameDialog {
inline constexpr Id text = "Text1"_L1;
inline constexpr Id ok = "Button1"_L1;
inline constexpr Id cancel = "Button2"_L1;
} // namespace nameDialog

// The status window.
namespace status {
inline constexpr Id text = "Text1"_L1;
} // namespace status

// The about box.
namespace about {
inline constexpr Id ok = "cmdOk"_L1;
inline constexpr Id redrawTimer = "ReDrawTimer"_L1;
} // namespace about

// The service properties dialog.
namespace service {
inline constexpr Id frame = "Frame1"_L1;
// The captions of the eighteen rows are named "Text100(0)" to "Text100(17)".
inline QString caption(int row) { return u"Text100("_s + QString::number(row) + u')'; }
inline constexpr Id name = "Text1"_L1;
inline constexpr Id countryId = "Text2"_L1;
inline constexpr Id genreId = "Text3"_L1;
inline constexpr Id provider = "Text4"_L1;
inline constexpr Id satellite = "Combo6"_L1;
inline constexpr Id frequency = "Text6"_L1;
// The four octets of an IP service's address, least significant first.
inline constexpr std::array<Id, 4> addressOctets{"Text25"_L1, "Text26"_L1, "Text27"_L1, "Text28"_L1};
inline constexpr Id type = "Combo4"_L1;
inline constexpr Id tid = "Text8"_L1;
inline constexpr Id nid = "Text9"_L1;
inline constexpr Id sid = "Text10"_L1;
inline constexpr Id polarisation = "Combo3"_L1;
inline constexpr Id pmt = "Text12"_L1;
inline constexpr Id pcr = "Text13"_L1;
inline constexpr Id videoType = "Combo1"_L1;
inline constexpr Id vpid = "Text15"_L1;
inline constexpr Id audioType = "Combo2"_L1;
inline constexpr Id apid = "Text17"_L1;
inline constexpr Id teletext = "Text18"_L1;
inline constexpr Id sd = "Check1"_L1;
inline constexpr Id hd = "Check2"_L1;
inline constexpr Id dsmcc = "Check3"_L1;
inline constexpr Id autoPid = "Check4"_L1;
inline constexpr Id skip = "Check5"_L1;
inline constexpr Id scrambled = "Check6"_L1;
inline constexpr Id locked = "Check7"_L1;
inline constexpr Id valid = "Check8"_L1;
inline constexpr Id ok = "Button1"_L1;
inline constexpr Id cancel = "Button2"_L1;
} // namespace service

// --- The developer tab ---------------------------------------------------------
namespace developer {
inline constexpr Id satelliteTable = "List11"_L1; // also the lamedb reader's lines
inline constexpr Id lamedbProviders = "List13"_L1;
inline constexpr Id lamedbProvider = "Text17"_L1;
inline constexpr Id lamedbVersion = "Label7"_L1;
inline constexpr Id lamedbTransponderSeconds = "Label8"_L1;
inline constexpr Id lamedbServiceSeconds = "Label9"_L1;
inline constexpr Id lamedbUnused = "List12"_L1;
inline constexpr Id lamedbText = "RichT3"_L1;
inline constexpr Id readLamedbButton = "Button13"_L1;
inline constexpr Id copyServiceExtractButton = "Command5"_L1;
inline constexpr Id satelliteFilterTestButton = "Command3"_L1;
inline constexpr Id restrictToFilterSatelliteButton = "Button17"_L1;
inline constexpr Id listSatellitesButton = "Command2"_L1;
inline constexpr Id dumpSatelliteFilesButton = "Command4"_L1;
inline constexpr Id listAllChannelButton = "Button12"_L1;
inline constexpr Id providerRecords = "List2"_L1;
inline constexpr Id genreRecords = "List7"_L1;
inline constexpr Id countryRecords = "List8"_L1;
inline constexpr Id bouquetRecords = "List9"_L1;
inline constexpr Id allRefEntries = "List10"_L1;
inline constexpr Id clickedIndex = "Label6"_L1;
inline constexpr Id antennaRecords = "List1"_L1;
inline constexpr Id transponderCounts = "List6"_L1;
} // namespace developer

} // namespace kestrovan::ids
