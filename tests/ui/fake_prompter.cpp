/*
 * A test double for the prompter: each box and dialog the code under test opens is recorded, and
 * its answer is taken from a queue the test fills beforehand. Message boxes go to messages and
 * yes/no or button choices go to questions. File and colour dialogs append their titles to
 * dialogTitles. An empty queue gives the answer a user closing the dialog would give.
 */
#include "fake_prompter.h"

#include <QWidget>

namespace kestrovan::test {

void FakePrompter::message(QWidget *parent, Icon icon, const QString &title, const QString &text)
{
    // parentShown is true only when a parent was passed and its top-level window was on screen;
    // message boxes offer no buttons.
    messages.push_back({icon, title, text, parent && parent->window()->isVisible(), {}});
}

bool FakePrompter::confirm(QWidget *parent, const QString &title, const QString &text)
{
    questions.push_back({Icon::Question, title, text, parent && parent->window()->isVisible(), {}});
    // With no queued answer, confirm() answers No.
    if (answers.empty())
        return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

int FakePrompter::choose(QWidget *parent, Icon icon, const QString &title, const QString &text,
                        const QStringList &buttons)
{
    questions.push_back({icon, title, text, parent && parent->window()->isVisible(), buttons});
    // With no queued choice, choose() returns -1, as for a box closed without pressing a button.
    if (choices.empty())
        return -1;
    const int c = choices.front();
    choices.pop_front();
    return c;
}

namespace {

// Takes the next queued path, or returns an empty QString, which the callers read as a cancelled
// dialog.
QString next(std::deque<QString> &q)
{
    if (q.empty())
        return {};
    QString p = q.front();
    q.pop_front();
    return p;
}

} // namespace

// The open and save dialogs share this recorder, so lastFolder, lastFilter and lastFileName hold
// whichever file dialog ran last.
QString FakePrompter::fileDialog(const QString &title, const QString &folder, const QString &filter,
                                 const QString &fileName)
{
    dialogTitles << title;
    lastFolder = folder;
    lastFilter = filter;
    lastFileName = fileName;
    return next(paths);
}

QString FakePrompter::openFileName(QWidget *, const QString &title, const QString &folder,
                                   const QString &filter, const QString &fileName)
{
    return fileDialog(title, folder, filter, fileName);
}

QString FakePrompter::saveFileName(QWidget *, const QString &title, const QString &folder,
                                   const QString &filter, const QString &fileName)
{
    return fileDialog(title, folder, filter, fileName);
}

std::optional<QColor> FakePrompter::color(QWidget *, const QColor &)
{
    // The colour call has no title, so a fixed "color" entry marks it; a queued nullopt stands for
    // Cancel, and an empty queue also gives nullopt.
    dialogTitles << QStringLiteral("color");
    if (colors.empty())
        return std::nullopt;
    auto c = colors.front();
    colors.pop_front();
    return c;
}

} // namespace kestrovan::test
