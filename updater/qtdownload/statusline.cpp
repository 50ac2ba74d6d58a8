// A status line that changes at most once per refresh interval.

#include "statusline.h"

#include <QLabel>

StatusLine::StatusLine(QLabel &label, int refreshIntervalMs) : label(label), refreshIntervalMs(refreshIntervalMs)
{
    refresh.setSingleShot(true);
    QObject::connect(&refresh, &QTimer::timeout, [this] { showWaiting(); });
}

void StatusLine::show(const QString &text)
{
    // Without this, a timer started earlier by showSoon would put its waiting text over this one.
    refresh.stop();
    label.setText(text);
    shown.start();
}

void StatusLine::showSoon(const QString &text)
{
    waiting = text;
    // The running timer shows whatever waiting holds when it fires, so replacing the text is
    // enough; a restart would postpone it with every new text.
    if (refresh.isActive())
        return;
    // Before the first show the interval counts as over. With 100 ms and 30 elapsed, the timer
    // runs for 70.
    const qint64 sinceShown = shown.isValid() ? shown.elapsed() : refreshIntervalMs;
    if (sinceShown >= refreshIntervalMs)
        showWaiting();
    else
        refresh.start(int(refreshIntervalMs - sinceShown));
}

void StatusLine::showWaiting()
{
    show(waiting);
}
