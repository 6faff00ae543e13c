// The one way a widget runs a user edit: through the document, and a
// refusal shown with its title and the exclamation mark.
#pragma once

#include "edits/edits.h"

class QWidget;

namespace kestrovan {

class Prompter;

class EditRunner {
public:
    // A refusal shows over `widget`.
    EditRunner(Document &document, Prompter &prompter, QWidget *widget)
        : document_(document), prompter_(prompter), widget_(widget)
    {
    }

    EditResult run(const Edit &edit) const { return run(edit, widget_); }
    // The same with the refusal over another window (an open dialog).
    EditResult run(const Edit &edit, QWidget *over) const;

private:
    Document &document_;
    Prompter &prompter_;
    QWidget *widget_;
};

} // namespace kestrovan
