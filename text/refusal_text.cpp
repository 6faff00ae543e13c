/*
 * Gives a refused edit's message title and text, both decoded by nameText. An empty title becomes
 * the program's name.
 */
#include "refusal_text.h"

#include "name_text.h"

namespace kestrovan {

QString refusalTitle(const EditResult &result)
{
    return result.title.empty() ? QStringLiteral("Kestrovan") : nameText(result.title);
}

QString refusalText(const EditResult &result)
{
    return nameText(result.refusal);
}

} // namespace kestrovan
