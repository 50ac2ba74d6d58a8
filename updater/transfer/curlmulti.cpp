// libcurl's multi interface on QSocketNotifier and QTimer.

#include "curlmulti.h"

namespace {

// A notifier that libcurl no longer wants may be the one whose signal is
// being handled: it is switched off now and deleted once that is over.
void retire(std::unique_ptr<QSocketNotifier> &notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
}

} // namespace

CurlMulti::CurlMulti(QObject *parent) : QObject(parent)
{
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(initialised)
    multi.reset(curl_multi_init());
    curl_multi_setopt(multi.get(), CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    curl_multi_setopt(multi.get(), CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi.get(), CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    curl_multi_setopt(multi.get(), CURLMOPT_TIMERDATA, this);
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

// The multi handle goes first: it closes its sockets through onSocket while
// the notifiers are still there.
CurlMulti::~CurlMulti()
{
    multi.reset();
}

void CurlMulti::add(CURL *easy)
{
    curl_multi_add_handle(multi.get(), easy);
}

void CurlMulti::remove(CURL *easy)
{
    curl_multi_remove_handle(multi.get(), easy);
}

int CurlMulti::onSocket(CURL *, curl_socket_t socket, int what, void *self, void *)
{
    static_cast<CurlMulti *>(self)->watch(socket, what);
    return 0;
}

// Called from within libcurl: only notes what to do; the time-out (even
// "now") runs from the event loop.
int CurlMulti::onTimer(CURLM *, long timeoutMs, void *self)
{
    QTimer &timer = static_cast<CurlMulti *>(self)->timer;
    if (timeoutMs < 0)
        timer.stop();
    else
        timer.start(int(qMin<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

void CurlMulti::watch(curl_socket_t socket, int what)
{
    if (what == CURL_POLL_REMOVE) {
        auto found = sockets.find(socket);
        if (found != sockets.end()) {
            retire(found->second.read);
            retire(found->second.write);
            sockets.erase(found);
        }
        return;
    }
    SocketWatch &watched = sockets[socket];
    const auto ensure = [this, socket](std::unique_ptr<QSocketNotifier> &notifier, QSocketNotifier::Type type, bool wanted) {
        if (!wanted) {
            retire(notifier);
            return;
        }
        if (notifier)
            return;
        notifier = std::make_unique<QSocketNotifier>(socket, type);
        const int events = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
        connect(notifier.get(), &QSocketNotifier::activated, this, [this, socket, events] { act(socket, events); });
    };
    ensure(watched.read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    ensure(watched.write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void CurlMulti::act(curl_socket_t socket, int events)
{
    int running = 0;
    curl_multi_socket_action(multi.get(), socket, events, &running);
    // libcurl 7.88 does not always report the socket of an FTP data
    // connection that it is opening: it would wait for its own next
    // time-out (200 ms per file) with nothing watched. While transfers run
    // with no socket to watch, curl_multi_perform (which runs every
    // transfer, whatever it waits for) goes on every millisecond.
    if (running > 0 && sockets.empty())
        curl_multi_perform(multi.get(), &running);
    if (running > 0 && sockets.empty())
        timer.start(1);
    reportFinished();
}

void CurlMulti::reportFinished()
{
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE)
            emit finished(message->easy_handle, message->data.result);
    }
}
