// Every message box, question and file or colour dialog of the program goes
// through this interface, so that tests can read and answer them.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace kestrovan {

class Prompter {
public:
    enum class Icon { None, Information, Exclamation, Critical, Question };

    virtual ~Prompter() = default;
    // A box with an OK button.
    virtual void message(QWidget *parent, Icon icon, const QString &title, const QString &text) = 0;
    // A box with Yes and No; true for Yes.
    virtual bool confirm(QWidget *parent, const QString &title, const QString &text) = 0;
    // A box with the given buttons, the first one the default; the index of
    // the button chosen, or -1 when the box was closed without a choice.
    virtual int choose(QWidget *parent, Icon icon, const QString &title, const QString &text,
                       const QStringList &buttons) = 0;
    // The chosen path, or an empty text when the user cancelled.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &folder,
                                 const QString &filter, const QString &fileName) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &folder,
                                 const QString &filter, const QString &fileName) = 0;
    // The chosen colour, or nothing when the user cancelled.
    virtual std::optional<QColor> color(QWidget *parent, const QColor &initial) = 0;
};

// The real dialogs.
class DialogPrompter : public Prompter {
public:
    void message(QWidget *parent, Icon icon, const QString &title, const QString &text) override;
    bool confirm(QWidget *parent, const QString &title, const QString &text) override;
    int choose(QWidget *parent, Icon icon, const QString &title, const QString &text,
               const QStringList &buttons) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &folder,
                         const QString &filter, const QString &fileName) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &folder,
                         const QString &filter, const QString &fileName) override;
    std::optional<QColor> color(QWidget *parent, const QColor &initial) override;
};

} // namespace kestrovan
