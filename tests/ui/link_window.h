// A main window set up to talk to peers on 127.0.0.1, with a receiver folder
// "/DISK2" that holds a generated set, for the tests that drive the link
// through the window.
#pragma once

#include "fake_prompter.h"
#include "link/receiver_link.h"
#include "tests/fixtures/fixture.h"
#include "tests/support/peers.h"
#include "tests/support/qt_helpers.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kestrovan::test {

class LinkWindowTest : public ::testing::Test {
protected:
    // The receiver's "/DISK2" with the small set of the given seed.
    void writeReceiverSet(int seed)
    {
        QDir(root.path()).mkdir(QStringLiteral("DISK2"));
        set = fixture::small();
        set.noiseSeed = seed;
        fixture::writeFileSet(disk2().toStdString(), set);
    }
    // The window with the test limits, logging in as root / azbox at
    // 127.0.0.1 in passive mode; the ports are the tests' to set.
    void openWindow()
    {
        auto p = std::make_unique<FakePrompter>();
        prompter = p.get();
        window = std::make_unique<MainWindow>(std::move(p));
        window->receiverLink()->setLimits(testLimits());
        window->show();
        setField(ids::host, QStringLiteral("127.0.0.1"));
        setField(ids::user, QStringLiteral("root"));
        setField(ids::password, QStringLiteral("azbox"));
        setField(ids::prompt, QStringLiteral("[~]$"));
        window->findChild<QCheckBox *>(ids::passiveCheck)->setChecked(true);
    }

    void setField(QAnyStringView name, const QString &text)
    {
        auto *edit = window->findChild<QLineEdit *>(name.toString());
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
    }
    void click(QAnyStringView name)
    {
        auto *w = window->findChild<QWidget *>(name.toString());
        ASSERT_NE(w, nullptr) << name;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    bool enabled(QAnyStringView name) { return window->findChild<QWidget *>(name.toString())->isEnabled(); }
    bool waitIdle() { return waitUntil([this] { return !window->receiverLink()->isBusy(); }, 30000); }
    int services() { return window->findChild<QTableView *>(ids::serviceList)->model()->rowCount(); }
    QString disk2(const QString &name = {}) const
    {
        return QDir(root.path()).filePath(QStringLiteral("DISK2/") + name);
    }

    HomeFolder home;
    QTemporaryDir root, work;
    fixture::Set set;
    FakePrompter *prompter = nullptr;
    std::unique_ptr<MainWindow> window;
};

} // namespace kestrovan::test
