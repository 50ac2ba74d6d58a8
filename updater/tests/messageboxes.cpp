/*
 * Looks every 10 ms for an active modal message box, records it once and closes it with a button
 * or reject(). This works while the caller is blocked in the box, because the event loop of the
 * box still runs timers. An answer set with answerWith holds for later boxes until it is called
 * again.
 */
#include "messageboxes.h"

#include <QAbstractButton>
#include <QApplication>

MessageBoxWatcher::MessageBoxWatcher()
{
    connect(&poll, &QTimer::timeout, this, &MessageBoxWatcher::dismissOpenBox);
    poll.start(10);
}

void MessageBoxWatcher::answerWith(QMessageBox::StandardButton button, int afterMs)
{
    answer = button;
    answerAfterMs = afterMs;
}

void MessageBoxWatcher::dismissOpenBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    const QList<QAbstractButton *> buttons = box->buttons();
    if (box != current) {
        current = box;
        openFor.start();
        shown.append({box->windowTitle(), box->text(), box->icon(), buttons.size(), box->parentWidget() != nullptr});
    }
    // Null when the box lacks the wanted button. Such a box gets its first button at once, without
    // the delay.
    QAbstractButton *chosen = answer == QMessageBox::NoButton ? nullptr : box->button(answer);
    if (chosen && openFor.elapsed() < answerAfterMs)
        return;
    if (!chosen && !buttons.isEmpty())
        chosen = buttons.first();
    if (chosen)
        chosen->click();
    else
        box->reject();
}
