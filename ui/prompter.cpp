/*
 * Implements the Prompter interface with Qt's own message boxes and file and colour dialogs, each
 * shown modally and answered before the call returns. Texts are changed from CR LF to plain line
 * breaks before display, and the interface's icons map onto QMessageBox icons. The file dialogs
 * start at the folder joined with the suggested file name.
 */
#include "ui/prompter.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace kestrovan {

namespace {

// Message texts break lines with CR LF; a box shows plain line breaks.
QString lines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Icon::None, and any value not listed in the switch, ends as a box without an icon.
QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information: return QMessageBox::Information;
    case Prompter::Icon::Exclamation: return QMessageBox::Warning;
    case Prompter::Icon::Critical: return QMessageBox::Critical;
    case Prompter::Icon::Question: return QMessageBox::Question;
    case Prompter::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The file dialogs take folder and file name as one start path, so the two are joined here.
QString startIn(const QString &folder, const QString &fileName)
{
    return QDir(folder).filePath(fileName);
}

} // namespace

void DialogPrompter::message(QWidget *parent, Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(boxIcon(icon), title, lines(text), QMessageBox::Ok, parent);
    box.exec();
}

bool DialogPrompter::confirm(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, lines(text), QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

int DialogPrompter::choose(QWidget *parent, Icon icon, const QString &title, const QString &text,
                           const QStringList &buttons)
{
    // NoButton, so the box holds only the given texts, each added as an ActionRole button.
    QMessageBox box(boxIcon(icon), title, lines(text), QMessageBox::NoButton, parent);
    QList<QAbstractButton *> added;
    for (const QString &button : buttons)
        added << box.addButton(button, QMessageBox::ActionRole);
    // Enter and Escape both press the first button, so closing the box with Escape reports index
    // 0.
    if (!added.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton *>(added.first()));
        box.setEscapeButton(added.first());
    }
    box.exec();
    // indexOf gives -1 when clickedButton is null or not one of the added buttons, as with an
    // empty button list.
    return static_cast<int>(added.indexOf(box.clickedButton()));
}

QString DialogPrompter::openFileName(QWidget *parent, const QString &title, const QString &folder,
                                     const QString &filter, const QString &fileName)
{
    return QFileDialog::getOpenFileName(parent, title, startIn(folder, fileName), filter);
}

QString DialogPrompter::saveFileName(QWidget *parent, const QString &title, const QString &folder,
                                     const QString &filter, const QString &fileName)
{
    // DontConfirmOverwrite: an existing file comes back as chosen, without the dialog asking about
    // it.
    return QFileDialog::getSaveFileName(parent, title, startIn(folder, fileName), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

std::optional<QColor> DialogPrompter::color(QWidget *parent, const QColor &initial)
{
    // A cancelled colour dialog returns an invalid colour, which becomes nothing.
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

} // namespace kestrovan
