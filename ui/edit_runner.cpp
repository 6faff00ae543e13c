/*
 * Runs an edit on the document and, when it is refused, shows the refusal's title and text over
 * the given widget before returning the result.
 */
#include "ui/edit_runner.h"

#include "text/refusal_text.h"
#include "ui/prompter.h"

namespace kestrovan {

EditResult EditRunner::run(const Edit &edit, QWidget *over) const
{
    auto result = edit.runOn(document_);
    if (result.refused())
        prompter_.message(over, Prompter::Icon::Exclamation, refusalTitle(result), refusalText(result));
    return result;
}

} // namespace kestrovan
