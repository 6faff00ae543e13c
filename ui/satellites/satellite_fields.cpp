/*
 * Factory functions create the page's combos, line edits, labels, frames and layouts with their
 * object names set. Helpers move values between the stored fields and the widgets. An option combo
 * records its list length in a dynamic property, and choose, reset and value use that length to
 * tell the listed items apart from the single extra item that shows a stored code lying outside
 * the list.
 */
#include "ui/satellites/satellite_fields.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace kestrovan::fields {

namespace {

// The combo property that holds how many items the option list has.
constexpr const char *kListSize = "listSize";

// Returns zero for a combo that optionCombo did not make, because the property is then missing.
int listSize(const QComboBox *combo) { return combo->property(kListSize).toInt(); }

} // namespace

QComboBox *optionCombo(QLatin1StringView id, const std::string_view *items, std::size_t count)
{
    auto *combo = new QComboBox;
    combo->setObjectName(id);
    // Each item carries the list position that stores its code; a stored
    // code outside the list gets an item of its own after them.
    int position = 0;
    for (std::size_t i = 0; i < count; ++i)
        combo->addItem(QString::fromLatin1(items[i].data(), static_cast<qsizetype>(items[i].size())), position++);
    combo->setProperty(kListSize, position);
    combo->setCurrentIndex(0);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(3);
    return combo;
}

QLineEdit *field(QLatin1StringView id)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(id);
    edit->setMinimumWidth(40);
    return edit;
}

QLineEdit *displayField(QLatin1StringView id)
{
    auto *edit = field(id);
    edit->setReadOnly(true);
    return edit;
}

QLabel *fieldLabel(const char *text) { return new QLabel(QString::fromLatin1(text)); }

QGroupBox *frame(QLatin1StringView id, const QString &title)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(id);
    return box;
}

QFormLayout *fieldForm(QWidget *parent)
{
    auto *form = new QFormLayout(parent);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(5);
    return form;
}

QHBoxLayout *positionRow(QLineEdit *degrees, QComboBox *eastWest)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(degrees, 1);
    row->addWidget(eastWest);
    return row;
}

void choose(QComboBox *combo, const satellites::Choice &choice)
{
    const int size = listSize(combo);
    if (choice.index >= 0 && choice.index < size) {
        // The choice is selected before the extra item is removed, so the removal never drops the
        // current item.
        combo->setCurrentIndex(choice.index);
        while (combo->count() > size)
            combo->removeItem(size);
        return;
    }
    const QString text = QString::fromStdString(choice.text);
    // There is at most one extra item: it is added the first time it is needed and rewritten after
    // that. For example, with a three-item list and index 7, item 3 gets the choice's text and
    // value and becomes current.
    if (combo->count() == size)
        combo->addItem(text, choice.value);
    combo->setItemText(size, text);
    combo->setItemData(size, choice.value);
    combo->setCurrentIndex(size);
}

void reset(QComboBox *combo, int item)
{
    combo->setCurrentIndex(item);
    // The current item is moved first, then every item past the list length is removed.
    while (combo->count() > listSize(combo))
        combo->removeItem(listSize(combo));
}

int value(const QComboBox *combo) { return combo->currentData().toInt(); }

QString shown(const std::string &text) { return QString::fromStdString(text); }

std::string typed(const QString &text) { return text.toStdString(); }

} // namespace kestrovan::fields
