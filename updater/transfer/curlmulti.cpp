// libcurl's multi interface on QSocketNotifier and QTimer.

#include "curlmulti.h"

#include "socketcalls.h"

namespace {

// libcurl's Schannel (Windows) reads TLS records ahead into a buffer of its
// own: what the server of an FTPS data connection sent right after the
// handshake can sit there while libcurl waits for the socket, which then
// never becomes readable again (libcurl 7.88; the transfer stalled). OpenSSL
// leaves what libcurl has not asked for in the socket.
#ifdef Q_OS_WIN
const bool TlsReadsAhead = true;
#else
const bool TlsReadsAhead = false;
#endif
// How often running transfers are run again all the same when nothing
// happened since the last time, where TLS reads ahead.
const int IdleRunMs = 100;

// A notifier that is no longer wanted may be the one whose signal is being
// handled: it is switched off now and deleted once that is over.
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
    rerun.setSingleShot(true);
    rerun.setTimerType(Qt::PreciseTimer);
    connect(&rerun, &QTimer::timeout, this, [this] {
        performAll();
        reportFinished();
    });
    idleRun.setInterval(IdleRunMs);
    connect(&idleRun, &QTimer::timeout, this, [this] {
        if (!eventSinceIdleRun) {
            performAll();
            reportFinished();
        }
        eventSinceIdleRun = false;
    });
}

// The multi handle goes first: it closes its sockets through onSocket and
// onClose while the notifiers are still there.
CurlMulti::~CurlMulti()
{
    multi.reset();
}

void CurlMulti::add(CURL *easy)
{
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &CurlMulti::onOpen);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlMulti::onClose);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    curl_multi_add_handle(multi.get(), easy);
    // Until libcurl's time-out "now" runs it, the transfer counts as running.
    ++running;
    armAll();
}

void CurlMulti::remove(CURL *easy)
{
    curl_multi_remove_handle(multi.get(), easy);
}

curl_socket_t CurlMulti::onOpen(void *self, curlsocktype, curl_sockaddr *address)
{
    const curl_socket_t socket = openSocket(*address);
    if (socket != CURL_SOCKET_BAD) {
        auto *owner = static_cast<CurlMulti *>(self);
        SocketWatch &watched = owner->sockets[socket];
        // Whatever was noted of an earlier socket of the same number is gone with it.
        retire(watched.read);
        retire(watched.write);
        watched = SocketWatch();
        watched.opened = true;
        owner->arm(socket, watched);
    }
    return socket;
}

int CurlMulti::onClose(void *self, curl_socket_t socket)
{
    auto &sockets = static_cast<CurlMulti *>(self)->sockets;
    auto found = sockets.find(socket);
    if (found != sockets.end()) {
        retire(found->second.read);
        retire(found->second.write);
        sockets.erase(found);
    }
    closeSocket(socket);
    return 0;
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

// libcurl's wishes changed: what it left unread may be its turn now.
void CurlMulti::watch(curl_socket_t socket, int what)
{
    auto found = sockets.find(socket);
    if (what == CURL_POLL_REMOVE && found != sockets.end() && !found->second.opened) {
        // Not one of libcurl's own (an accepted one): it is gone.
        retire(found->second.read);
        retire(found->second.write);
        sockets.erase(found);
    } else if (what != CURL_POLL_REMOVE) {
        sockets[socket].curlWants = what;
    } else if (found != sockets.end()) {
        found->second.curlWants = CURL_POLL_NONE;
    }
    for (auto &[each, watched] : sockets)
        watched.unreadLeft = false;
    armAll();
}

void CurlMulti::armAll()
{
    for (auto &[socket, watched] : sockets)
        arm(socket, watched);
}

// Watches what libcurl asks for; while transfers run, a socket of libcurl's
// that it does not ask about is watched for data (unless libcurl left some
// unread) and, until connected, for being writable.
void CurlMulti::arm(curl_socket_t socket, SocketWatch &watched)
{
    const bool byCurl = watched.curlWants != CURL_POLL_NONE;
    const bool fallback = !byCurl && watched.opened && running > 0;
    const bool wantRead = byCurl ? (watched.curlWants & CURL_POLL_IN) != 0 : fallback && !watched.unreadLeft;
    const bool wantWrite = byCurl ? (watched.curlWants & CURL_POLL_OUT) != 0 : fallback && !watched.connected;
    const auto ensure = [this, socket](std::unique_ptr<QSocketNotifier> &notifier, QSocketNotifier::Type type, bool wanted) {
        if (!wanted) {
            if (notifier)
                notifier->setEnabled(false);
            return;
        }
        if (!notifier) {
            notifier = std::make_unique<QSocketNotifier>(socket, type);
            connect(notifier.get(), &QSocketNotifier::activated, this, [this, socket, type] { onReady(socket, type); });
        }
        notifier->setEnabled(true);
    };
    ensure(watched.read, QSocketNotifier::Read, wantRead);
    ensure(watched.write, QSocketNotifier::Write, wantWrite);
}

void CurlMulti::onReady(curl_socket_t socket, QSocketNotifier::Type type)
{
    auto found = sockets.find(socket);
    if (found == sockets.end())
        return;
    SocketWatch &watched = found->second;
    if (type == QSocketNotifier::Write)
        watched.connected = true;
    if (watched.curlWants != CURL_POLL_NONE) {
        act(socket, type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT);
        return;
    }
    // libcurl did not ask for this socket: it may still wait on it.
    performAll();
    found = sockets.find(socket);
    if (found != sockets.end() && found->second.curlWants == CURL_POLL_NONE) {
        found->second.unreadLeft = type == QSocketNotifier::Read && hasPendingInput(socket);
        arm(socket, found->second);
    }
    reportFinished();
}

void CurlMulti::act(curl_socket_t socket, int events)
{
    curl_multi_socket_action(multi.get(), socket, events, &running);
    armAll();
    rerunIfStuck();
    runAgainWhenIdle();
    reportFinished();
}

void CurlMulti::performAll()
{
    curl_multi_perform(multi.get(), &running);
    armAll();
    rerunIfStuck();
    runAgainWhenIdle();
}

// What libcurl's TLS read ahead is taken once nothing else has happened for
// a while (see TlsReadsAhead). The timer runs on through busy transfers
// rather than being restarted at every event.
void CurlMulti::runAgainWhenIdle()
{
    eventSinceIdleRun = true;
    if (!TlsReadsAhead || running == 0)
        idleRun.stop();
    else if (!idleRun.isActive())
        idleRun.start();
}

// A running transfer with no socket to wait on, no connection being made
// and no time-out has nothing that would move it on (libcurl 7.88 leaves an
// FTP transfer so when it has yet to open the data connection): it is run
// again shortly.
void CurlMulti::rerunIfStuck()
{
    if (running == 0 || timer.isActive())
        return;
    for (const auto &[socket, watched] : sockets) {
        if (watched.curlWants != CURL_POLL_NONE || (watched.opened && !watched.connected))
            return;
    }
    rerun.start(1);
}

void CurlMulti::reportFinished()
{
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE)
            emit finished(message->easy_handle, message->data.result);
    }
}
