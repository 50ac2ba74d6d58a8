#pragma once

#include <QImage>
#include <QList>
#include <QProcess>
#include <QString>

// A private X server (Xvfb) for tests that look at real windows of other
// processes; it ends with this object.
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // ":<number>", or empty when the server did not start.
    QString name() const { return displayName; }

private:
    QProcess server;
    QString displayName;
};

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
