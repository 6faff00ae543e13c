// Runs an edit of all_channel.dat for a panel of the list page and shows
// its refusal, if any, with the refusal's title and the exclamation icon.
#pragma once

#include "core/document.h"

#include <functional>

class QWidget;

namespace kestrovan {

class Prompter;

EditResult editChannels(Document &document, Prompter &prompter, QWidget *parent,
                        const std::function<EditResult(ByteImage &)> &edit);

} // namespace kestrovan
