// Windows of other processes on an X display, found, closed and captured
// through Xlib (the start-up test).

#pragma once

#include <QImage>
#include <QList>
#include <QString>

struct TopLevelWindow
{
    unsigned long id;
    QString title;
};

// A client connection to an X display, to find, close and capture the
// windows of other processes.
class DisplayConnection
{
public:
    explicit DisplayConnection(const QString &displayName);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection &) = delete;
    DisplayConnection &operator=(const DisplayConnection &) = delete;

    bool isOpen() const { return display != nullptr; }

    // The mapped top-level windows that the process pid announces as its own.
    QList<TopLevelWindow> visibleWindowsOf(qint64 pid);
    // Asks the window to close, as a window manager's close button does.
    void requestClose(unsigned long window);
    // The window's contents as on the screen.
    QImage capture(unsigned long window);

private:
    struct _XDisplay *display;
};
