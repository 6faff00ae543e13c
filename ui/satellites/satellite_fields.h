// The fields the satellite page's forms are made of: option lists that hold
// the stored codes in order (and a stored code outside the list as a choice
// of its own), text fields, framed groups and their captions.
#pragma once

#include "satellites/satellite_texts.h"

#include <QComboBox>
#include <QLatin1StringView>
#include <QString>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace kestrovan::fields {

// An option list whose item i stores the code of list position i.
QComboBox *optionCombo(QLatin1StringView id, const std::string_view *items, std::size_t count);
template <std::size_t N>
QComboBox *optionCombo(QLatin1StringView id, const std::array<std::string_view, N> &items)
{
    return optionCombo(id, items.data(), N);
}
QLineEdit *field(QLatin1StringView id);
// A field that shows a value and takes no typing.
QLineEdit *displayField(QLatin1StringView id);
QLabel *fieldLabel(const char *text);
QGroupBox *frame(QLatin1StringView id, const QString &title);
// Captions on the left, fields taking the rest of the width.
QFormLayout *fieldForm(QWidget *parent);
// A field with its east/west choice beside it.
QHBoxLayout *positionRow(QLineEdit *degrees, QComboBox *eastWest);

// Shows a choice; a code outside the list is shown by an item of its own,
// so that every list always holds a choice.
void choose(QComboBox *combo, const satellites::Choice &choice);
// Back to the list's first choice (or `item`), without a stored code.
void reset(QComboBox *combo, int item = 0);
// The list position the current choice stores.
int value(const QComboBox *combo);

// The texts of numbers and positions, which hold no name bytes.
QString shown(const std::string &text);
std::string typed(const QString &text);

} // namespace kestrovan::fields
