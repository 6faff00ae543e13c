/*
 * Runs an all_channel.dat edit through the document. On refusal it shows an exclamation message,
 * with the result's title taken as is and the refusal text decoded, and it returns the result
 * either way.
 */
#include "channel_edit.h"

#include "core/names.h"
#include "ui/prompter.h"

namespace kestrovan {

EditResult editChannels(Document &document, Prompter &prompter, QWidget *parent,
                        const std::function<EditResult(ByteImage &)> &edit)
{
    auto result = document.editChannels(edit);
    if (result.refused())
        prompter.message(parent, Prompter::Icon::Exclamation, QString::fromStdString(result.title),
                         QString::fromStdU16String(decodeName(result.refusal)));
    return result;
}

} // namespace kestrovan
