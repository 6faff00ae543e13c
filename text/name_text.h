// The one crossing between the single-byte text of the receiver files and Qt
// text.
//
// The names in all_channel.dat, DVBS.dat and antenna_list.dat, the INI files
// and the messages built from them are single-byte text in the code page of
// core/names.h, and that code page alone turns them into QString and back.
// An implicit conversion would read them as UTF-8, which the strict text
// definitions every target is built with refuse to compile.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace kestrovan {

// Single-byte text as shown: one character per byte.
QString nameText(std::string_view bytes);
QString nameText(const QByteArray &bytes);

// Text as stored: one byte per character, '?' for a character without a byte.
std::string nameBytes(const QString &text);
QByteArray nameByteArray(const QString &text);

// Whether the text goes into single-byte text and comes back unchanged.
bool nameHolds(const QString &text);

} // namespace kestrovan
