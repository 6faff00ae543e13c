// Drives the widgets under one root by their object names, as a user would:
// reads fields and choices, types, picks, clicks buttons and list rows.
#pragma once

#include <QAbstractItemView>
#include <QAnyStringView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStringList>
#include <QTest>

#include "tests/support/qt_helpers.h"
#include "ui/control_ids.h"

#include <gtest/gtest.h>

namespace kestrovan::test {

// Holds a root pointer that it does not own. The root must be set, through the constructor or
// setRoot, before any lookup, because find dereferences it.
class WidgetDriver {
public:
    explicit WidgetDriver(QWidget *root = nullptr) : root_(root) {}
    void setRoot(QWidget *root) { root_ = root; }

    // Finds the descendants with this object name and returns the first one in the root's own
    // window. If there is none, it returns the first match elsewhere, such as one in a dialog. If
    // nothing matches, it records a non-fatal failure and returns nullptr.
    template <typename T>
    T *find(QAnyStringView name) const
    {
        // The root's own window first: its dialogs name their buttons
        // "Button1" too.
        T *found = nullptr;
        for (auto *w : root_->findChildren<T *>(name.toString())) {
            if (w->window() == root_->window())
                return w;
            if (!found)
                found = w;
        }
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(QAnyStringView name) const { return find<QLineEdit>(name)->text(); }
    QString choice(QAnyStringView name) const { return find<QComboBox>(name)->currentText(); }
    bool enabled(QAnyStringView name) const { return find<QWidget>(name)->isEnabled(); }
    QString label(QAnyStringView name) const { return find<QLabel>(name)->text(); }

    void type(QAnyStringView name, const QString &value) const
    {
        auto *e = find<QLineEdit>(name);
        // Selecting everything first makes the typed keys replace the old text instead of adding
        // to it.
        e->selectAll();
        QTest::keyClicks(e, value);
        // Fails if the field did not take every key, for example when a validator or a length
        // limit drops one.
        EXPECT_EQ(e->text(), value) << name;
    }
    // A value written in the test's source, UTF-8 like every source file.
    void type(QAnyStringView name, const char *value) const { type(name, QString::fromUtf8(value)); }
    void pick(QAnyStringView name, const QString &item) const
    {
        auto *c = find<QComboBox>(name);
        const int i = c->findText(item);
        // ASSERT leaves only this helper. The calling test goes on.
        ASSERT_GE(i, 0) << name << " has no " << item.toStdString();
        c->setCurrentIndex(i);
    }
    void pick(QAnyStringView name, const char *item) const { pick(name, QString::fromUtf8(item)); }
    void click(QAnyStringView name) const
    {
        auto *w = find<QWidget>(name);
        // A real mouse click at the centre fires the same signals a user's click would.
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    static void clickRow(QAbstractItemView *list, int row)
    {
        const auto index = list->model()->index(row, 0);
        // Scroll first so that the row's visual rectangle lies inside the viewport before clicking
        // it.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    void clickRow(QAnyStringView list, int row) const { clickRow(find<QAbstractItemView>(list), row); }
    static QStringList rows(const QAbstractItemView *list)
    {
        QStringList texts;
        // Reads column 0 of each row in the model's order.
        for (int i = 0; i < list->model()->rowCount(); ++i)
            texts << list->model()->index(i, 0).data().toString();
        return texts;
    }
    QStringList rows(QAnyStringView list) const { return rows(find<QAbstractItemView>(list)); }

private:
    QWidget *root_;
};

} // namespace kestrovan::test
