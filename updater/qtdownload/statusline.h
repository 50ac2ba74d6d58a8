#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

class QLabel;

// The window's status line. The files of a run can follow each other far
// faster than anyone reads (hundreds a second from a near server), and each
// new text costs the window a layout and a repaint. So a passing text
// (showSoon) appears at once only when the line has kept its text for the
// refresh interval; otherwise it appears when the interval is over, unless a
// later text has taken its place. A text that stays current for the interval
// is always seen. show() is for texts that end a run: at once, and no
// waiting text comes after it.
class StatusLine
{
public:
    StatusLine(QLabel &label, int refreshIntervalMs);

    StatusLine(const StatusLine &) = delete;
    StatusLine &operator=(const StatusLine &) = delete;

    void show(const QString &text);
    void showSoon(const QString &text);

private:
    void showWaiting();

    QLabel &label;
    const int refreshIntervalMs;
    QTimer refresh;
    QString waiting;
    QElapsedTimer shown;
};
