// The service popup's actions on the service list: "Edit" opens the service
// properties dialog for the selected service and writes it back on OK;
// "LOCK", "UnLOCK", "Insert HD Flag" and "Remove HD Flag" change one flag
// bit of every selected service. Each runs as one edit of the document, which
// redraws the service rows and the channel lists from the image.
#pragma once

#include "core/document.h"
#include "services/service_edit.h"
#include "ui/edit_runner.h"

#include <QObject>
#include <QPointer>

namespace kestrovan {

class Prompter;
class ServiceListPanel;
class ServicePropertiesDialog;
struct ServiceRow;

class ServiceActions : public QObject {
    Q_OBJECT
public:
    // Connects to the panel's popup; the dialog opens over the panel's window.
    ServiceActions(Document &document, Prompter &prompter, ServiceListPanel &panel, QObject *parent = nullptr);

    // "Edit": opens the dialog for the selected service (the current row
    // when it is selected). Nothing happens without a selection.
    void edit();
    // A flag command on every selected service; an open dialog is closed
    // without writing.
    void changeFlag(int bit, bool on);
    // The open dialog, or nullptr.
    ServicePropertiesDialog *dialog() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // OK in the dialog: the values written back, or the refusal shown with
    // the dialog left open.
    void apply();
    void closeDialog();
    const ServiceRow *editedRow() const;
    services::ServiceTarget targetOf(const ServiceRow &row) const;

    Document &document_;
    Prompter &prompter_;
    EditRunner runner_;
    ServiceListPanel &panel_;
    QPointer<ServicePropertiesDialog> dialog_;
    QPointer<QWidget> watchedWindow_;
    Document::Subscription subscription_;
};

} // namespace kestrovan
