/*
 * Wires the panel's popup actions to edits run through an EditRunner. Edit builds a self-deleting
 * properties dialog over the panel's window, and its applyRequested runs apply; the flag actions
 * build one target per selected service and run a single flag change. The dialog is held in a
 * QPointer, so it reads null once deleted. It is closed before a new dialog opens, before a flag
 * change, on a whole-set change and when the watched window receives a close event.
 */
#include "ui/services/service_actions.h"

#include "core/allch_format.h"
#include "ui/prompter.h"
#include "ui/services/service_dialog.h"
#include "ui/services/service_list_panel.h"

#include <QAction>
#include <QEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

namespace kestrovan {

ServiceActions::ServiceActions(Document &document, Prompter &prompter, ServiceListPanel &panel, QObject *parent)
    : QObject(parent), document_(document), prompter_(prompter), runner_(document, prompter, &panel), panel_(panel)
{
    setObjectName("serviceActions");
    const auto &items = panel_.menuItems();
    connect(items.edit, &QAction::triggered, this, [this] { edit(); });
    connect(items.lock, &QAction::triggered, this, [this] { changeFlag(allch::flag::locked, true); });
    connect(items.unlock, &QAction::triggered, this, [this] { changeFlag(allch::flag::locked, false); });
    connect(items.insertHdFlag, &QAction::triggered, this, [this] { changeFlag(allch::flag::hd, true); });
    connect(items.removeHdFlag, &QAction::triggered, this, [this] { changeFlag(allch::flag::hd, false); });
    // A new set (or none) leaves nothing for an open dialog to write to.
    subscription_ = document_.subscribe([this](const Change &change) {
        if (change.has(Change::WholeSet))
            closeDialog();
    });
}

ServicePropertiesDialog *ServiceActions::dialog() const
{
    return dialog_;
}

services::ServiceTarget ServiceActions::targetOf(const ServiceRow &row) const
{
    // The satellite name comes from the list; with no list loaded the target gets an empty name.
    const auto *list = panel_.model()->list();
    return {row.recordOffset, row.flag, list ? list->satelliteName(row) : std::string()};
}

const ServiceRow *ServiceActions::editedRow() const
{
    const auto *view = panel_.view();
    const auto current = view->currentIndex();
    // A row that holds no record is no service to edit.
    if (current.isValid() && view->selectionModel()->isRowSelected(current.row(), {})) {
        const auto *row = panel_.model()->rowAt(current.row());
        return row && row->hasRecord() ? row : nullptr;
    }
    // Otherwise the first of the panel's selected services is edited; an empty selection gives
    // nullptr, and edit then does nothing.
    const auto selected = panel_.selectedServices();
    return selected.empty() ? nullptr : selected.front();
}

void ServiceActions::edit()
{
    const auto *list = panel_.model()->list();
    const auto *row = editedRow();
    if (!list || !row)
        return;
    // Any dialog already open is rejected first, so at most one is open and the old one writes
    // nothing.
    closeDialog();
    QWidget *window = panel_.window();
    dialog_ = new ServicePropertiesDialog(window);
    // Once it closes the dialog deletes itself and dialog_ reads null, which apply and closeDialog
    // check.
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->fill(*list, *row, document_.set()->satelliteNames());
    connect(dialog_, &ServicePropertiesDialog::applyRequested, this, &ServiceActions::apply);
    // Closing the window closes the dialog without writing.
    if (watchedWindow_ != window) {
        // Only one window is watched at a time: switching to a new window stops filtering the old
        // one.
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window;
        window->installEventFilter(this);
    }
    dialog_->show();
}

void ServiceActions::apply()
{
    if (!dialog_)
        return;
    // The values are checked first: a problem is shown over the dialog and focus goes to the named
    // field, leaving the dialog open.
    const auto values = dialog_->values();
    if (const auto problem = services::checkServiceValues(values)) {
        prompter_.message(dialog_, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          QString::fromStdString(problem->message));
        // dialog_ is checked again after the message, as the dialog may have been deleted
        // meanwhile.
        if (dialog_)
            dialog_->focusField(problem->field);
        return;
    }
    // A refused edit keeps the dialog open with its values; otherwise accept closes it, and
    // WA_DeleteOnClose deletes it.
    if (runner_.run(edits::editService(dialog_->target(), values), dialog_).refused())
        return;
    if (dialog_)
        dialog_->accept();
}

// Example: LOCK on three selected services gives three targets and one edit with bit
// allch::flag::locked and on set to true.
void ServiceActions::changeFlag(int bit, bool on)
{
    const auto rows = panel_.selectedServices();
    if (rows.empty())
        return;
    // An open dialog is rejected first, so no dialog stays open across the flag edit.
    closeDialog();
    std::vector<services::ServiceTarget> targets;
    targets.reserve(rows.size());
    for (const auto *row : rows)
        targets.push_back(targetOf(*row));
    runner_.run(edits::changeServiceFlag(std::move(targets), bit, on), panel_.window());
}

void ServiceActions::closeDialog()
{
    if (dialog_)
        dialog_->reject();
}

// The event is passed on unchanged; the filter only watches for the window's close.
bool ServiceActions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedWindow_ && event->type() == QEvent::Close)
        closeDialog();
    return QObject::eventFilter(watched, event);
}

} // namespace kestrovan
