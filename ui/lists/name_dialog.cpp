/*
 * A window-modal dialog with at most one pending action_. ask stores the callback and opens the
 * dialog with the text selected. confirm takes the action out, accepts, then runs it with the
 * text. dismiss and any rejection clear the action without running it. Enter in the text box
 * confirms through eventFilter on its release.
 */
#include "ui/lists/name_dialog.h"

#include "ui/control_ids.h"
#include "ui/controls/image_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kestrovan {

NameDialog::NameDialog(QLatin1StringView objectName, const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    // open() returns at once under window modality, so the answer comes back only through action_.
    setWindowModality(Qt::WindowModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    text_ = new QLineEdit;
    text_->setObjectName(ids::nameDialog::text);
    // Lets eventFilter see the text box's Enter keys before the line edit does.
    text_->installEventFilter(this);
    ok_ = new ImageButton(QStringLiteral("OK"));
    ok_->setObjectName(ids::nameDialog::ok);
    cancel_ = new ImageButton(QStringLiteral("Cancel"));
    cancel_->setObjectName(ids::nameDialog::cancel);
    for (auto *b : {ok_, cancel_})
        b->setMinimumWidth(80);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 12, 10, 10);
    layout->addWidget(text_);
    layout->addLayout(buttons);
    setFixedSize(220, 90);

    connect(ok_, &QAbstractButton::clicked, this, &NameDialog::confirm);
    connect(cancel_, &QAbstractButton::clicked, this, &NameDialog::dismiss);
    // Whatever closes it other than OK leaves nothing pending.
    connect(this, &QDialog::rejected, this, [this] { action_ = nullptr; });
}

void NameDialog::ask(const QString &text, std::function<void(const QString &)> onOk)
{
    action_ = std::move(onOk);
    // Resets the flag so that only a fresh Enter press in this dialog counts.
    enterPressed_ = false;
    text_->setText(text);
    text_->selectAll();
    text_->setFocus();
    open();
}

void NameDialog::dismiss()
{
    action_ = nullptr;
    if (isVisible())
        reject();
}

void NameDialog::confirm()
{
    // The action runs once, before the dialog is gone; it may ask again.
    auto action = std::move(action_);
    // Cleared explicitly because a moved-from std::function has no guaranteed state, and pending()
    // must read false.
    action_ = nullptr;
    const QString text = text_->text();
    // Accepting before the action runs lets the action call ask again and reopen the dialog with a
    // new pending action.
    accept();
    if (action)
        action(text);
}

bool NameDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the text box is OK, on its release (of a press made there).
    if (watched == text_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (event->type() == QEvent::KeyPress) {
                enterPressed_ = true;
            } else if (enterPressed_ && !key->isAutoRepeat()) {
                enterPressed_ = false;
                confirm();
            }
            // Both press and release are consumed, so Enter reaches neither the line edit nor the
            // dialog's default handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrovan
