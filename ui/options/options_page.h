// The "Options" page: the receiver connection profiles, their fields, the
// list colour and the connection tests.
//
// The page keeps the profiles and Profiles.ini; the receiver link reads the
// fields as they stand when it connects, edited or not.
#pragma once

#include "link/connection.h"
#include "ui/options/profile_colors.h"

#include <QColor>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStringListModel;

namespace kestrovan {

class ConsoleView;
class ImageButton;
class Prompter;

class OptionsPage : public QWidget {
    Q_OBJECT
public:
    // Creates Profiles.ini in the program folder with the default profile
    // when it is missing, reads it and selects the first profile.
    explicit OptionsPage(Prompter &prompter, QWidget *parent = nullptr);

    // Makes `combo` a second profile chooser: it shows the names of this
    // model, and choosing in either place selects in the other.
    void attachChooser(QComboBox *combo);

    // Selects and shows profile `index`, even when it is selected already.
    void selectProfile(int index);
    int currentProfile() const { return current_; }
    const std::vector<Profile> &profiles() const { return profiles_; }

    // The fields as they stand now.
    QString host() const;
    QString user() const;
    QString password() const;
    QString ftpPortText() const;
    QString telnetPortText() const;
    bool passive() const;
    QString prompt() const;
    // All of them, for the receiver link.
    ConnectionSettings connectionSettings() const;

    // Status bar panels 1 and 2.
    QString profileStatusText() const;
    QString hostStatusText() const;
    // The text colour the lists were last given (the swatch's colour).
    QColor listTextColor() const { return swatchColor_; }

    // Writes Profiles.ini from the profiles; false when it could not be
    // written, and then, when `tell`, the user is told why.
    bool saveProfiles(bool tell = false);

    // The receiver's console: what its shell sent in the last session.
    ConsoleView *console() { return console_; }
    // The buttons that start a Telnet session.
    QList<ImageButton *> telnetButtons() const;

signals:
    void profileSelected(int index);
    void statusTextsChanged();
    // All nine lists take the colour when a profile is shown; only the
    // service list, the bouquet items, the bouquets and the TV order when it
    // comes from "Set Fore Color" or the swatch.
    void listTextColorChanged(QColor color, bool allLists);
    void testConnectionRequested();
    void testLoginRequested();
    void restartRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    // Keeps control characters out of a connection field, however its text
    // comes in.
    void keepOneLine(QLineEdit *edit);
    // Refuses, with a message, a profile whose login the receiver's text
    // cannot hold.
    bool loginSendable(const Profile &p);
    void showProfile(int index);
    Profile formProfile() const;
    void setSwatch(const QColor &color);
    // The four-list colour from the colour dialog; nothing when cancelled.
    std::optional<QColor> chooseColor();

    void addClicked();
    void removeClicked();
    void updateClicked();
    void setForeColorClicked();
    void swatchClicked();

    Prompter &prompter_;
    QString path_;
    std::vector<Profile> profiles_;
    int current_ = -1;
    // Set while the name list changes under an edit: the choosers' own
    // index changes are not choices then.
    bool editing_ = false;
    // A press on the profile already selected: its click shows it again.
    bool reshowOnClick_ = false;
    QColor swatchColor_;

    QStringListModel *names_;
    QListView *profileList_; // List102
    QLineEdit *profileNameEdit_; // Text108
    QLineEdit *hostEdit_; // Text102
    QLineEdit *userEdit_; // Text103
    QLineEdit *passwordEdit_; // Text104
    QLineEdit *ftpPortEdit_; // Text120
    QLineEdit *telnetPortEdit_; // Text119
    QCheckBox *passiveCheck_; // Check10
    QLineEdit *promptEdit_; // Text121
    QLabel *colorSwatch_; // Text110
    ImageButton *addProfileButton_; // Button26
    ImageButton *removeProfileButton_; // Button27
    ImageButton *updateProfileButton_; // Button28
    ImageButton *setForeColorButton_; // Button18
    ImageButton *testConnectionButton_; // Button29
    ImageButton *testLoginButton_; // Button30
    ImageButton *restartButton_; // Button25
    ConsoleView *console_; // Rich102
};

} // namespace kestrovan
