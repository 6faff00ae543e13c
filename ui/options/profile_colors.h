// The list colour of a receiver profile as Profiles.ini stores it.
#pragma once

#include <QColor>

#include <cstdint>
#include <optional>

namespace kestrovan {

// The colour a stored value stands for: 0x00BBGGRR, or with the top bit set
// one of the system colours (the usual desktop scheme; 0x80000002 is the
// active title bar). No value, or an unknown system colour, is black.
QColor colorFromStored(std::optional<std::int32_t> value);
// The stored value of a colour: 0x00BBGGRR.
std::int32_t storedColor(const QColor &color);

} // namespace kestrovan
