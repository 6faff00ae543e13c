#include "fake_prompter.h"

namespace kestrovan::test {

void FakePrompter::message(QWidget *, Icon icon, const QString &title, const QString &text)
{
    messages.push_back({icon, title, text});
}

bool FakePrompter::confirm(QWidget *, const QString &title, const QString &text)
{
    questions.push_back({Icon::Question, title, text});
    if (answers.empty())
        return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

namespace {

QString next(std::deque<QString> &q)
{
    if (q.empty())
        return {};
    QString p = q.front();
    q.pop_front();
    return p;
}

} // namespace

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
    dialogTitles << QStringLiteral("color");
    if (colors.empty())
        return std::nullopt;
    auto c = colors.front();
    colors.pop_front();
    return c;
}

} // namespace kestrovan::test
