#include "messageboxes.h"

#include <QAbstractButton>
#include <QApplication>

MessageBoxWatcher::MessageBoxWatcher()
{
    connect(&poll, &QTimer::timeout, this, &MessageBoxWatcher::dismissOpenBox);
    poll.start(10);
}

void MessageBoxWatcher::dismissOpenBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    const QList<QAbstractButton *> buttons = box->buttons();
    shown.append({box->windowTitle(), box->text(), box->icon(), buttons.size(), box->parentWidget() != nullptr});
    if (buttons.isEmpty())
        box->reject();
    else
        buttons.first()->click();
}
