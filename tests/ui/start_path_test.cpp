/*
 * Checks that openStartPath opens the file set in "sets/one" when given a folder, a file inside
 * it, or an absolute path, and that it reports a missing or empty folder through the fake
 * prompter. The fixture makes a temporary root, writes a small set into "sets/one", makes the root
 * the working directory so relative paths resolve against it, and builds a window. Each call to
 * start() replaces the window and its prompter, so `prompter` must be read again after it.
 * TearDown puts back the working directory that was current when the fixture was built.
 */
#include "fake_prompter.h"
#include "tests/fixtures/fixture.h"
#include "ui/main_window.h"
#include "ui/start_path.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

// The window started from a directory that holds a set in "sets/one".
class StartPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("sets/one")));
        fx::writeFileSet(QDir(root.path()).filePath(QStringLiteral("sets/one")).toStdString(), fx::small());
        // The working directory belongs to the whole process, which is why TearDown restores it
        // for the tests that follow.
        ASSERT_TRUE(QDir::setCurrent(root.path()));
        start();
    }
    void TearDown() override { QDir::setCurrent(startedIn); }

    void start()
    {
        auto p = std::make_unique<test::FakePrompter>();
        // Keep the raw pointer before the move. The window owns the prompter, and the pointer
        // stays valid only until the next start() replaces the window.
        prompter = p.get();
        window = std::make_unique<MainWindow>(std::move(p));
    }

    QString caption(const QString &allCh)
    {
        // The expected title is the program caption followed by the set's absolute file path, in
        // native separators, inside brackets. On Windows, for example, the path is shown with
        // backslashes.
        return QStringLiteral("Kestrovan   v.0.9.2880c  -  [")
            + QDir::toNativeSeparators(QDir(root.path()).filePath(allCh)) + QStringLiteral("]");
    }

    // This is read when the fixture is constructed, which happens before SetUp changes the
    // directory.
    const QString startedIn = QDir::currentPath();
    QTemporaryDir root;
    test::FakePrompter *prompter = nullptr;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(StartPathTest, OpensAFolderOrAFileInItFromTheCurrentDirectory)
{
    // Each of the four forms opens the same set. A file path opens its folder, and the title names
    // all_channel.dat even when DVBS.dat was typed.
    for (const QString &typed : {QStringLiteral("sets/one"), QStringLiteral("./sets/one/"),
                                QStringLiteral("sets/one/all_channel.dat"), QStringLiteral("sets/one/DVBS.dat")}) {
        SCOPED_TRACE(typed.toStdString());
        // A fresh window for each pass keeps the previous set and messages from carrying over.
        start();
        openStartPath(*window, typed);
        EXPECT_TRUE(prompter->messages.empty());
        ASSERT_NE(window->fileSet(), nullptr);
        EXPECT_EQ(window->windowTitle(), caption(QStringLiteral("sets/one/all_channel.dat")));
    }
    // The same folder given whole.
    start();
    openStartPath(*window, QDir(root.path()).filePath(QStringLiteral("sets/one")));
    EXPECT_NE(window->fileSet(), nullptr);
    EXPECT_EQ(window->windowTitle(), caption(QStringLiteral("sets/one/all_channel.dat")));
}

TEST_F(StartPathTest, NamesAMissingPathAsTyped)
{
    openStartPath(*window, QStringLiteral("sets/two"));
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Failure"));
    // The message quotes the path exactly as typed, not resolved, after two CRLF pairs.
    EXPECT_EQ(prompter->messages[0].text, QStringLiteral("There is no such folder.\r\n\r\nsets/two"));
    EXPECT_EQ(window->fileSet(), nullptr);
    // With no set loaded, the title has no bracketed path.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kestrovan   v.0.9.2880c"));

    // A folder without a set is refused by the open itself; nothing is loaded.
    openStartPath(*window, QStringLiteral("sets"));
    ASSERT_EQ(prompter->messages.size(), 2u);
    EXPECT_TRUE(prompter->messages[1].text.startsWith(QStringLiteral("There is no all_channel.dat in this folder.")));
    EXPECT_EQ(window->fileSet(), nullptr);

    // Nothing given, nothing done.
    openStartPath(*window, QStringLiteral(""));
    // An empty path adds no message, so the count stays at 2.
    EXPECT_EQ(prompter->messages.size(), 2u);
}
