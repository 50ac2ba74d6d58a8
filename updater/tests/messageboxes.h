#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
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
// dismisses it with its first button, as a user pressing OK would.
class MessageBoxWatcher : public QObject
{
public:
    MessageBoxWatcher();

    const QList<ShownBox> &boxes() const { return shown; }

private:
    void dismissOpenBox();

    QTimer poll;
    QList<ShownBox> shown;
};
