/*
 * Converts between single-byte names and QString through decodeName and encodeName. The QByteArray
 * overloads forward to the std::string_view and std::string ones.
 */
#include "name_text.h"

#include "core/names.h"

namespace kestrovan {

QString nameText(std::string_view bytes)
{
    return QString::fromStdU16String(decodeName(bytes));
}

QString nameText(const QByteArray &bytes)
{
    return nameText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::string nameBytes(const QString &text)
{
    return encodeName(text.toStdU16String());
}

QByteArray nameByteArray(const QString &text)
{
    return QByteArray::fromStdString(nameBytes(text));
}

bool nameHolds(const QString &text)
{
    // A character without a byte becomes '?' on the way in, so it fails this round trip.
    return nameText(nameBytes(text)) == text;
}

} // namespace kestrovan
