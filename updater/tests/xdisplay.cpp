/*
 * Finds another process's windows through the root window's children, matching each one's
 * _NET_WM_PID property against the wanted pid. The ids it returns are what requestClose and
 * capture take. All calls share the one Xlib connection opened by the constructor and do not test
 * it, so isOpen must be checked first.
 */
#include "xdisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

DisplayConnection::DisplayConnection(const QString &displayName) : display(XOpenDisplay(displayName.toLocal8Bit().constData())) { }

DisplayConnection::~DisplayConnection()
{
    if (display)
        XCloseDisplay(display);
}

namespace {

// One property of a window as bytes; items of format 32 come as longs.
QByteArray windowProperty(Display *display, Window window, const char *name, Atom type)
{
    Atom actualType;
    int format;
    unsigned long count, remaining;
    unsigned char *data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    // The limit of 1024 counts 32-bit units, so at most 4096 bytes are read. A property of another
    // type comes back with a count of 0 and thus as empty bytes.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &remaining, &data) != Success
        || !data)
        return QByteArray();
    // Where long has 8 bytes, a single format 32 item fills 8 bytes here, not 4.
    const int itemSize = format == 32 ? int(sizeof(long)) : format / 8;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(count) * itemSize);
    XFree(data);
    return bytes;
}

} // namespace

QList<TopLevelWindow> DisplayConnection::visibleWindowsOf(qint64 pid)
{
    QList<TopLevelWindow> found;
    Window root, parent;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        const QByteArray owner = windowProperty(display, children[i], "_NET_WM_PID", XA_CARDINAL);
        // A window without the property gives an empty array; the size test must come first, or
        // the read would run past its end.
        if (owner.size() < int(sizeof(long)) || *reinterpret_cast<const long *>(owner.constData()) != pid)
            continue;
        found.append({children[i], QString::fromUtf8(windowProperty(display, children[i], "_NET_WM_NAME", utf8))});
    }
    if (children)
        XFree(children);
    return found;
}

void DisplayConnection::requestClose(unsigned long window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // The window gets a request it can handle itself, for instance by asking the user; its client
    // is not killed.
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // XSendEvent only queues the event, and no call that waits for a reply follows to send it out.
    XFlush(display);
}

QImage DisplayConnection::capture(unsigned long window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return QImage();
    XImage *image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage copy;
    // Only 32-bit pixels match Format_RGB32; any other depth gives a null image. The inner QImage
    // merely borrows the pixels, so copy() must run before XDestroyImage frees them.
    if (image->bits_per_pixel == 32)
        copy
            = QImage(reinterpret_cast<const uchar *>(image->data), image->width, image->height, image->bytes_per_line, QImage::Format_RGB32)
                  .copy();
    XDestroyImage(image);
    return copy;
}
