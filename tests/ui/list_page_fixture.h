// The real window with a set for the list editors, and the gestures the
// list tests share: open a folder, drag services, pick a popup item, answer
// a name dialog.
#pragma once

#include "fake_prompter.h"
#include "tests/lists/list_fixture.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"
#include "ui/lists/name_dialog.h"
#include "ui/lists/organize_page.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kestrovan::test {

class ListPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto p = std::make_unique<FakePrompter>();
        prompter = p.get();
        window = std::make_unique<MainWindow>(std::move(p));
        window->show();
    }

    // Writes the set into the test's folder.
    void write(const fx::Set &s)
    {
        set = s;
        fx::writeFileSet(dir.path().toStdString(), s);
        infos = fx::services(s);
    }
    // "Open Files" on the all_channel.dat of a folder.
    void open(const QString &folder)
    {
        prompter->paths.push_back(QDir(folder).filePath(QStringLiteral("all_channel.dat")));
        auto *button = window->findChild<QWidget *>(ids::openFilesButton);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    void save(const QString &folder)
    {
        prompter->paths.push_back(QDir(folder).filePath(QStringLiteral("Name is not used")));
        window->saveFiles();
    }

    OrganizeListPage *page() { return window->organizePage(); }
    QTableView *services() { return page()->serviceList(); }
    const ByteImage &image() { return window->document().set()->allCh; }

    // Selects these rows of a list, the current one given.
    void choose(QTableView *view, std::initializer_list<int> rows, int current)
    {
        view->selectionModel()->clearSelection();
        for (int r : rows)
            view->selectionModel()->select(view->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->setCurrentIndex(view->model()->index(current, 0), QItemSelectionModel::NoUpdate);
    }
    // What a drag of these shown service rows carries.
    std::unique_ptr<QMimeData> servicesDragged(std::initializer_list<int> rows)
    {
        choose(services(), rows, *rows.begin());
        return std::unique_ptr<QMimeData>(
            services()->model()->mimeData(services()->selectionModel()->selectedIndexes()));
    }
    QAction *action(QMenu *menu, QAnyStringView name) { return menu->findChild<QAction *>(name.toString()); }
    // Types a name into an open name dialog and presses Enter.
    void answerName(NameDialog *dialog, const QString &text)
    {
        EXPECT_TRUE(dialog->isVisible());
        dialog->textBox()->setText(text);
        QTest::keyClick(dialog->textBox(), Qt::Key_Return);
    }

    QTemporaryDir dir;
    fx::Set set;
    std::vector<fx::ServiceInfo> infos;
    FakePrompter *prompter = nullptr;
    std::unique_ptr<MainWindow> window;
};

} // namespace kestrovan::test
