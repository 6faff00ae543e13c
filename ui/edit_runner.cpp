#include "edit_runner.h"

#include "core/names.h"
#include "ui/prompter.h"

namespace kestrovan {

EditResult EditRunner::run(const Edit &edit, QWidget *over) const
{
    auto result = edit.runOn(document_);
    if (result.refused())
        prompter_.message(over, Prompter::Icon::Exclamation, QString::fromStdString(result.title),
                          QString::fromStdU16String(decodeName(result.refusal)));
    return result;
}

} // namespace kestrovan
