#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

// A modal message box as the user saw it.
struct ShownBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
    int buttonCount;
    bool hasParent;
};

// While alive, finds every modal message box as it opens, records it and
// dismisses it with its first button, as a user pressing OK would, or with
// the button given to answerWith().
class MessageBoxWatcher : public QObject
{
public:
    MessageBoxWatcher();

    const QList<ShownBox> &boxes() const { return shown; }

    // Boxes that have button are answered with it, once they have been
    // open for afterMs (a user reading before pressing Retry).
    void answerWith(QMessageBox::StandardButton button, int afterMs);

private:
    void dismissOpenBox();

    QTimer poll;
    QList<ShownBox> shown;
    QPointer<QMessageBox> current; // the open box, recorded once
    QElapsedTimer openFor;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    int answerAfterMs = 0;
};
