/*
 * Builds the profile options page: connection profiles loaded from a file in the program folder,
 * the fields of the selected profile, a colour swatch, the Telnet tests and the console. profiles_
 * and the names_ model are kept in step, and names_ also feeds the list page's profile combo
 * through attachChooser. showProfile is the one path that fills the fields and emits
 * profileSelected, statusTextsChanged and listTextColorChanged. Add, remove and update change
 * profiles_ through addProfile, removeProfile and updateProfile, then save the file; editing_
 * blocks selection changes while the model changes.
 */
#include "ui/options/options_page.h"

#include "link/program_folder.h"
#include "ui/options/console_view.h"
#include "ui/control_ids.h"
#include "ui/controls/image_button.h"
#include "ui/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStringListModel>
#include <QVBoxLayout>

namespace kestrovan {

namespace {

// The profile list's frame keeps its width, the profile buttons' frame fits
// its buttons, and the fields' frame takes the rest of the page.
constexpr int kListFrameWidth = 200;
constexpr int kProfileButtonWidth = 118;
constexpr int kFieldWidth = 180;
constexpr int kPortWidth = 70;

// A named line edit of fixed width, so the form's fields do not grow with the page.
QLineEdit *field(QLatin1StringView objectName, int width = kFieldWidth)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setFixedWidth(width);
    return edit;
}

ImageButton *button(const char *caption, QLatin1StringView objectName)
{
    auto *b = new ImageButton(QString::fromLatin1(caption));
    b->setObjectName(objectName);
    return b;
}

// The frames are untitled group boxes.
QGroupBox *frame(QLatin1StringView objectName)
{
    auto *box = new QGroupBox;
    box->setObjectName(objectName);
    return box;
}

} // namespace

OptionsPage::OptionsPage(Prompter &prompter, QWidget *parent) : QWidget(parent), prompter_(prompter)
{
    // names_ must exist before buildWidgets, which sets it as the list's model.
    names_ = new QStringListModel(this);
    buildWidgets();

    // saveProfiles later writes back to this same path_.
    path_ = QDir(programFolder()).filePath(QString::fromLatin1(kProfilesFileName));
    profiles_ = loadProfiles(path_).profiles;
    QStringList names;
    for (const Profile &p : profiles_)
        names << p.name;
    names_->setStringList(names);
    // Shows the first profile; with no profiles the index is out of range, selectProfile does
    // nothing and the fields stay empty.
    selectProfile(0);
}

void OptionsPage::buildWidgets()
{
    profileList_ = new QListView;
    profileList_->setObjectName(ids::profileList);
    profileList_->setModel(names_);
    profileList_->setSelectionMode(QAbstractItemView::SingleSelection);
    profileList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter on the list's viewport sees presses before the view handles them; see
    // eventFilter.
    profileList_->viewport()->installEventFilter(this);

    profileNameEdit_ = field(ids::profileName);
    hostEdit_ = field(ids::host);
    userEdit_ = field(ids::user);
    passwordEdit_ = field(ids::password);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    ftpPortEdit_ = field(ids::ftpPort, kPortWidth);
    telnetPortEdit_ = field(ids::telnetPort, kPortWidth);
    passiveCheck_ = new QCheckBox(QStringLiteral("Passive"));
    passiveCheck_->setObjectName(ids::passiveCheck);
    promptEdit_ = field(ids::prompt);

    colorSwatch_ = new QLabel;
    colorSwatch_->setObjectName(ids::colorSwatch);
    colorSwatch_->setFixedSize(56, 21);
    colorSwatch_->setFrameShape(QFrame::Panel);
    colorSwatch_->setFrameShadow(QFrame::Sunken);
    colorSwatch_->setAutoFillBackground(true);
    colorSwatch_->setCursor(Qt::PointingHandCursor);
    // The swatch is a label, so its click comes through eventFilter.
    colorSwatch_->installEventFilter(this);

    addProfileButton_ = button("Add Profile", ids::addProfileButton);
    removeProfileButton_ = button("Remove Profile", ids::removeProfileButton);
    updateProfileButton_ = button("Update Profile", ids::updateProfileButton);
    setForeColorButton_ = button("Set Fore Color", ids::setForeColorButton);
    testConnectionButton_ = button("Test IP Connection", ids::testConnectionButton);
    testLoginButton_ = button("Test Username / Pass.", ids::testLoginButton);
    restartButton_ = button("Restart", ids::restartButton);
    console_ = new ConsoleView;
    console_->setObjectName(ids::telnetConsole);

    // The profile list.
    auto *listFrame = frame(ids::profileListFrame);
    listFrame->setFixedWidth(kListFrameWidth);
    auto *listBox = new QVBoxLayout(listFrame);
    listBox->setContentsMargins(8, 8, 8, 8);
    listBox->addWidget(profileList_);

    // The profile buttons, at the foot of their frame: "Update Profile"
    // above "Add Profile" and "Remove Profile".
    auto *buttonFrame = frame(ids::profileButtonFrame);
    auto *buttonBox = new QVBoxLayout(buttonFrame);
    buttonBox->setContentsMargins(8, 8, 8, 8);
    buttonBox->setSpacing(14);
    buttonBox->addStretch();
    auto *updateRow = new QHBoxLayout;
    updateRow->addWidget(updateProfileButton_);
    updateRow->addStretch();
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(addProfileButton_);
    addRow->addWidget(removeProfileButton_);
    for (ImageButton *b : {updateProfileButton_, addProfileButton_, removeProfileButton_})
        b->setFixedWidth(kProfileButtonWidth);
    buttonBox->addLayout(updateRow);
    buttonBox->addLayout(addRow);

    // The fields of the selected profile, its colour and the tests.
    auto *fieldFrame = frame(ids::connectionFrame);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(8);
    form->addRow(QStringLiteral("Profile Name :"), profileNameEdit_);
    form->addRow(QStringLiteral("IP Address of AZBox :"), hostEdit_);
    form->addRow(QStringLiteral("User on AZBox :"), userEdit_);
    form->addRow(QStringLiteral("Pass on AZBox :"), passwordEdit_);
    form->addRow(QStringLiteral("FTP Port :"), ftpPortEdit_);
    form->addRow(QStringLiteral("Telnet Port :"), telnetPortEdit_);
    form->addRow(QString(), passiveCheck_);
    form->addRow(QStringLiteral("Command promt :"), promptEdit_);
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(colorSwatch_);
    colorRow->addWidget(setForeColorButton_);
    colorRow->addStretch();
    form->addRow(QString(), colorRow);

    auto *testRow = new QHBoxLayout;
    testRow->addWidget(testConnectionButton_);
    testRow->addWidget(testLoginButton_);
    testRow->addStretch();
    testRow->addWidget(restartButton_);

    auto *fieldBox = new QVBoxLayout(fieldFrame);
    fieldBox->setContentsMargins(12, 16, 12, 8);
    fieldBox->addLayout(form);
    fieldBox->addSpacing(8);
    fieldBox->addWidget(console_, 1);
    fieldBox->addLayout(testRow);

    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->setSpacing(8);
    page->addWidget(listFrame);
    page->addWidget(buttonFrame);
    page->addWidget(fieldFrame, 1);

    connect(profileList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &index) {
                // Moving the list's current row shows that profile, except while editing_ is set
                // or when the row is already current_, which showProfile sets before it moves the
                // selection.
                if (!editing_ && index.isValid() && index.row() != current_)
                    showProfile(index.row());
            });
    // A click on the row already shown reshows it, putting the stored values back over unsaved
    // edits in the fields; reshowOnClick_ comes from the press and is cleared after every click.
    connect(profileList_, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (reshowOnClick_ && index.row() == current_)
            showProfile(current_);
        reshowOnClick_ = false;
    });
    // The profile name and prompt fields are not filtered.
    for (QLineEdit *edit : {hostEdit_, userEdit_, passwordEdit_, ftpPortEdit_, telnetPortEdit_})
        keepOneLine(edit);
    connect(addProfileButton_, &ImageButton::clicked, this, &OptionsPage::addClicked);
    connect(removeProfileButton_, &ImageButton::clicked, this, &OptionsPage::removeClicked);
    connect(updateProfileButton_, &ImageButton::clicked, this, &OptionsPage::updateClicked);
    connect(setForeColorButton_, &ImageButton::clicked, this, &OptionsPage::setForeColorClicked);
    connect(testConnectionButton_, &ImageButton::clicked, this, &OptionsPage::testConnectionRequested);
    connect(testLoginButton_, &ImageButton::clicked, this, &OptionsPage::testLoginRequested);
    connect(restartButton_, &ImageButton::clicked, this, &OptionsPage::restartRequested);
}

void OptionsPage::keepOneLine(QLineEdit *edit)
{
    // Replaces the text with its withoutControls form and keeps the cursor after the same
    // characters: if two dropped characters lay left of a cursor at 5, it goes to 3. setText fires
    // textChanged again, but then clean equals text and the handler returns.
    connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        const QString clean = withoutControls(text);
        if (clean == text)
            return;
        const int cursor = int(withoutControls(text.left(edit->cursorPosition())).size());
        edit->setText(clean);
        edit->setCursorPosition(cursor);
    });
}

// Only the user and password go to ftpSettingsProblem; a problem is shown and blocks the add or
// update.
bool OptionsPage::loginSendable(const Profile &p)
{
    ConnectionSettings s;
    s.user = p.user;
    s.password = p.password;
    const auto problem = ftpSettingsProblem(s);
    if (!problem)
        return true;
    prompter_.message(this, Prompter::Icon::Exclamation, problem->title, problem->text);
    return false;
}

// Built from the fields as they stand, not from the stored profile, so unsaved edits are what the
// link uses; the ports stay text.
ConnectionSettings OptionsPage::connectionSettings() const
{
    ConnectionSettings s;
    s.host = host();
    s.user = user();
    s.password = password();
    s.ftpPort = ftpPortText();
    s.telnetPort = telnetPortText();
    s.prompt = prompt();
    s.passive = passive();
    return s;
}

QList<ImageButton *> OptionsPage::telnetButtons() const
{
    return {testConnectionButton_, testLoginButton_, restartButton_};
}

bool OptionsPage::eventFilter(QObject *watched, QEvent *event)
{
    // A press records whether it landed on the row already shown, for the clicked handler.
    if (event->type() == QEvent::MouseButtonPress && watched == profileList_->viewport()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex at = profileList_->indexAt(mouse->position().toPoint());
        reshowOnClick_ = at.isValid() && at.row() == current_;
    } else if (event->type() == QEvent::MouseButtonRelease && watched == colorSwatch_) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && colorSwatch_->rect().contains(mouse->position().toPoint()))
            swatchClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OptionsPage::attachChooser(QComboBox *combo)
{
    // The combo shares names_, so names added, removed or renamed show there at once; activated
    // fires only on user choices, so setting the index from profileSelected does not loop back.
    combo->setModel(names_);
    combo->setCurrentIndex(current_);
    connect(combo, &QComboBox::activated, this, &OptionsPage::selectProfile);
    connect(this, &OptionsPage::profileSelected, combo, &QComboBox::setCurrentIndex);
}

void OptionsPage::selectProfile(int index)
{
    // Ignored while editing_ is set and for indexes outside profiles_.
    if (editing_ || index < 0 || index >= static_cast<int>(profiles_.size()))
        return;
    showProfile(index);
}

void OptionsPage::showProfile(int index)
{
    // current_ is set before the list selection moves, so the currentRowChanged handler sees the
    // row as current and does not call back.
    current_ = index;
    profileList_->setCurrentIndex(names_->index(index));
    const Profile &p = profiles_[static_cast<std::size_t>(index)];
    profileNameEdit_->setText(p.name);
    hostEdit_->setText(p.host);
    userEdit_->setText(p.user);
    passwordEdit_->setText(p.password);
    ftpPortEdit_->setText(QString::number(p.ftpPort));
    telnetPortEdit_->setText(QString::number(p.telnetPort));
    passiveCheck_->setChecked(p.passive);
    promptEdit_->setText(p.prompt);
    emit profileSelected(index);
    emit statusTextsChanged();

    // The profile's stored colour goes to all the lists.
    const QColor color = colorFromStored(p.color);
    setSwatch(color);
    emit listTextColorChanged(color, true);
}

Profile OptionsPage::formProfile() const
{
    // The color field is not filled from the form; the ports are read through leadingNumber.
    Profile p;
    p.name = profileNameEdit_->text();
    p.host = hostEdit_->text();
    p.user = userEdit_->text();
    p.password = passwordEdit_->text();
    p.ftpPort = leadingNumber(ftpPortEdit_->text());
    p.telnetPort = leadingNumber(telnetPortEdit_->text());
    p.passive = passiveCheck_->isChecked();
    p.prompt = promptEdit_->text();
    return p;
}

void OptionsPage::setSwatch(const QColor &color)
{
    // swatchColor_ is where the colour chooser starts.
    swatchColor_ = color;
    QPalette palette = colorSwatch_->palette();
    palette.setColor(QPalette::Window, color);
    colorSwatch_->setPalette(palette);
}

QString OptionsPage::host() const { return hostEdit_->text(); }
QString OptionsPage::user() const { return userEdit_->text(); }
QString OptionsPage::password() const { return passwordEdit_->text(); }
QString OptionsPage::ftpPortText() const { return ftpPortEdit_->text(); }
QString OptionsPage::telnetPortText() const { return telnetPortEdit_->text(); }
bool OptionsPage::passive() const { return passiveCheck_->isChecked(); }
QString OptionsPage::prompt() const { return promptEdit_->text(); }

QString OptionsPage::profileStatusText() const
{
    // With no profile selected the panel shows only its label.
    if (current_ < 0)
        return QStringLiteral("Profile : ");
    return QStringLiteral("Profile : ") + profiles_[static_cast<std::size_t>(current_)].name;
}

QString OptionsPage::hostStatusText() const
{
    return QStringLiteral("IP Address : ") + host() + QStringLiteral(" / FTP Port : ") + ftpPortText() +
           QStringLiteral(" / Telnet Port : ") + telnetPortText();
}

// Returns whether the file was written; with tell the reason is shown, otherwise a failure stays
// silent.
bool OptionsPage::saveProfiles(bool tell)
{
    QString why;
    if (kestrovan::saveProfiles(path_, profiles_, &why))
        return true;
    if (tell)
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          QStringLiteral("Profiles.ini could not be written: ") + why);
    return false;
}

void OptionsPage::addClicked()
{
    if (!loginSendable(formProfile()))
        return;
    auto edit = addProfile(profiles_, formProfile());
    // A refusal from addProfile is reported as the kMaxProfiles limit.
    if (!edit) {
        prompter_.message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          QStringLiteral("MAX Profiles (%1) !!!").arg(kMaxProfiles));
        return;
    }
    // editing_ keeps selection changes caused by the row insert out of showProfile until profiles_
    // and names_ agree again; the new row goes at the end and takes the last profile's name.
    editing_ = true;
    profiles_ = std::move(edit->profiles);
    const int row = names_->rowCount();
    names_->insertRows(row, 1);
    names_->setData(names_->index(row), profiles_.back().name);
    editing_ = false;
    // The chosen profile is then shown and the file saved, with any failure reported.
    showProfile(edit->selected);
    saveProfiles(true);
}

void OptionsPage::removeClicked()
{
    auto edit = removeProfile(profiles_, current_);
    // Nothing is removed when removeProfile refuses.
    if (!edit)
        return;
    editing_ = true;
    profiles_ = std::move(edit->profiles);
    // current_ still holds the old index here; editing_ is set because removing the current row
    // moves the selection.
    names_->removeRows(current_, 1);
    editing_ = false;
    showProfile(edit->selected);
    saveProfiles(true);
}

void OptionsPage::updateClicked()
{
    if (!loginSendable(formProfile()))
        return;
    // Only the stored profile and its list name change; the fields already show the form, so no
    // showProfile runs and the colour is not sent again. profileSelected and statusTextsChanged
    // bring the combo and the status panels up to date.
    auto edit = updateProfile(profiles_, current_, formProfile());
    if (!edit)
        return;
    profiles_ = std::move(edit->profiles);
    names_->setData(names_->index(current_), profiles_[static_cast<std::size_t>(current_)].name);
    saveProfiles(true);
    emit profileSelected(current_);
    emit statusTextsChanged();
}

std::optional<QColor> OptionsPage::chooseColor()
{
    auto color = prompter_.color(this, swatchColor_);
    // A cancelled chooser changes nothing; a chosen colour goes to the swatch and, with allLists
    // false, only to the lists the list page colours in that case.
    if (!color)
        return std::nullopt;
    setSwatch(*color);
    emit listTextColorChanged(*color, false);
    return color;
}

void OptionsPage::setForeColorClicked()
{
    // Needs a selected profile; the chooser does not open without one.
    if (current_ < 0)
        return;
    // Stored in the profile; it reaches the file with the next save.
    if (auto color = chooseColor())
        profiles_[static_cast<std::size_t>(current_)].color = storedColor(*color);
}

void OptionsPage::swatchClicked()
{
    // Only the lists and the swatch: the profile keeps its colour.
    chooseColor();
}

} // namespace kestrovan
