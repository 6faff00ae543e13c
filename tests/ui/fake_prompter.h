// A prompter that records every box and dialog and answers from a queue.
#pragma once

#include "ui/prompter.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace kestrovan::test {

class FakePrompter : public Prompter {
public:
    struct Box {
        Icon icon;
        QString title;
        QString text;
        bool parentShown = false; // the window it was asked over was on the screen
        QStringList buttons;      // choose(): the buttons offered
    };
    std::vector<Box> messages;
    std::vector<Box> questions;
    QStringList dialogTitles;
    std::deque<bool> answers; // for confirm(); No when empty
    std::deque<int> choices;  // for choose(); -1 (closed without a choice) when empty
    std::deque<QString> paths; // for the file dialogs; cancel when empty
    std::deque<std::optional<QColor>> colors;

    void message(QWidget *, Icon icon, const QString &title, const QString &text) override;
    bool confirm(QWidget *, const QString &title, const QString &text) override;
    int choose(QWidget *parent, Icon icon, const QString &title, const QString &text,
               const QStringList &buttons) override;
    QString openFileName(QWidget *, const QString &title, const QString &folder, const QString &filter,
                         const QString &fileName) override;
    QString saveFileName(QWidget *, const QString &title, const QString &folder, const QString &filter,
                         const QString &fileName) override;
    std::optional<QColor> color(QWidget *, const QColor &initial) override;

    // The last dialog's arguments.
    QString lastFolder, lastFilter, lastFileName;

private:
    QString fileDialog(const QString &title, const QString &folder, const QString &filter,
                       const QString &fileName);
};

} // namespace kestrovan::test
