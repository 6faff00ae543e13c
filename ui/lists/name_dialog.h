// The small dialog that asks for the name of a bouquet or a genre. It is
// window-modal over the main window and acts on what it was opened for:
// `ask` takes the starting text and the action to run with the name on OK
// (or Enter in the text box); Cancel, Escape, closing it or a new set
// loaded meanwhile run nothing. It checks nothing itself: the action
// decides what a name may be.
#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;

namespace kestrovan {

class ImageButton;

class NameDialog : public QDialog {
    Q_OBJECT
public:
    // objectName is the dialog's name ("Form3", "Form6"); title its caption.
    NameDialog(QLatin1StringView objectName, const QString &title, QWidget *parent);

    QLineEdit *textBox() { return text_; }
    ImageButton *cancelButton() { return cancel_; }
    // True while it waits for an answer.
    bool pending() const { return static_cast<bool>(action_); }

    // Shows the dialog with this text; `onOk` runs once with the text when
    // the user confirms. Asking again replaces what was pending.
    void ask(const QString &text, std::function<void(const QString &)> onOk);
    // Closes the dialog without running what was pending.
    void dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();

    QLineEdit *text_; // Text1
    ImageButton *ok_; // Button1
    ImageButton *cancel_; // Button2
    std::function<void(const QString &)> action_;
    bool enterPressed_ = false;
};

} // namespace kestrovan
