#include "connection.h"

#include <cmath>

namespace kestrovan {

std::optional<quint16> portNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    if (rounded < 1 || rounded > 65535)
        return std::nullopt;
    return static_cast<quint16>(rounded);
}

} // namespace kestrovan
