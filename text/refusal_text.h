// A refused edit as its message shows it.
#pragma once

#include "core/document.h"

#include <QString>

namespace kestrovan {

// The message's title: the program's name, unless the edit named another.
QString refusalTitle(const EditResult &result);
// The message: the refusal's single-byte text.
QString refusalText(const EditResult &result);

} // namespace kestrovan
