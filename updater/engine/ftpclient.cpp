// FTP retrieval on a control connection kept logged in between files.

#include "ftpclient.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

const quint16 DefaultPort = 21;

// A 1xx reply says that another one to the same command will follow, so it must not settle a step.
bool isPreliminary(int code)
{
    return code >= 100 && code < 200;
}

// The port of a 229 reply: "Entering Extended Passive Mode (|||port|)".
int extendedPassivePort(const QByteArray &text)
{
    // Whatever character follows the parenthesis is the delimiter: it must come three times before
    // the port and once after it, so (|||6446|) and (!!!6446!) both give 6446.
    static const QRegularExpression pattern(QStringLiteral("\\((.)\\1\\1(\\d{1,5})\\1\\)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(2).toInt() : -1;
}

// The port of a 227 reply: "Entering Passive Mode (h1,h2,h3,h4,p1,p2)".
int passivePort(const QByteArray &text)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3})"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return -1;
    const int high = match.captured(5).toInt();
    const int low = match.captured(6).toInt();
    // The high byte comes first: 19,137 gives 19 * 256 + 137 = 5001. A byte above 255 gives -1,
    // which fails the caller's test for a port above 0.
    return high < 256 && low < 256 ? high * 256 + low : -1;
}

QString replyText(int code, const QByteArray &text)
{
    return QStringLiteral("FTP server replied %1 %2").arg(code).arg(QString::fromUtf8(text.trimmed()));
}

} // namespace

FtpClient::FtpClient(QObject *parent) : TransferClient(parent)
{
    // With a bounded buffer TCP holds the server back while nobody reads, so a large file cannot
    // pile up in memory.
    data.setReadBufferSize(DataBufferSize);
    // Nothing is sent yet: in FTP the server speaks first, and USER answers its 220.
    connect(&control, &QTcpSocket::connected, this, [this] { step = Step::Greeting; });
    connect(&control, &QTcpSocket::readyRead, this, &FtpClient::readReplies);
    connect(&control, &QTcpSocket::errorOccurred, this, &FtpClient::onControlError);
    // RETR waits until the data connection stands. From here the transfer has two ends to watch,
    // the reply on control and the closing of data.
    connect(&data, &QTcpSocket::connected, this, [this] { send("RETR " + path, Step::Retrieve); });
    connect(&data, &QTcpSocket::readyRead, this, &FtpClient::readyRead);
    connect(&data, &QTcpSocket::disconnected, this, &FtpClient::onDataClosed);
    connect(&data, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return; // the end of the file; disconnected() follows
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("data connection: ") + data.errorString());
    });
}

void FtpClient::retrieve(const QUrl &url)
{
    // The last transfer was left unfinished. Its late replies would be taken for answers to this
    // file's commands, so the connection is given up.
    if (step != Step::Idle)
        abort();
    // FTP knows no percent-encoding, so /a%20b is asked for as "/a b". A line break that decoding
    // brings out is caught in send().
    path = url.path(QUrl::FullyDecoded).toUtf8();
    confirmed = false;
    dataClosed = false;
    reused = isLoggedInFor(url);
    if (reused) {
        send(extendedPassiveRefused ? "PASV" : "EPSV", extendedPassiveRefused ? Step::Passive : Step::ExtendedPassive);
        return;
    }
    server = url;
    connectControl();
}

void FtpClient::abort()
{
    // Idle comes first because aborting a connected socket emits disconnected() at once, and
    // onDataClosed() would count that as the end of the file.
    step = Step::Idle;
    loggedIn = false;
    data.abort();
    control.abort();
}

bool FtpClient::isLoggedInFor(const QUrl &url) const
{
    return loggedIn && control.state() == QAbstractSocket::ConnectedState && url.host().compare(server.host(), Qt::CaseInsensitive) == 0
        && url.port(DefaultPort) == server.port(DefaultPort) && url.userName() == server.userName() && url.password() == server.password();
}

void FtpClient::connectControl()
{
    step = Step::Connecting;
    loggedIn = false;
    // A multi-line reply cut off with the old connection would otherwise swallow the new greeting.
    multiLineCode.clear();
    data.abort();
    control.abort();
    control.connectToHost(server.host(), server.port(DefaultPort));
}

void FtpClient::send(const QByteArray &command, Step next)
{
    // A line break would end the command early and start one of the sender's choosing.
    if (command.contains('\r') || command.contains('\n') || command.contains('\0')) {
        fail(QNetworkReply::ProtocolInvalidOperationError, QStringLiteral("a line break in the address"));
        return;
    }
    // One command is under way at a time, and step names it: onReply() judges the next reply by
    // step alone.
    step = next;
    control.write(command + "\r\n");
    control.flush(); // now, not on the next pass of the event loop
}

void FtpClient::readReplies()
{
    // One signal may bring several lines, or half a line, which stays in the socket until its end
    // arrives.
    while (control.canReadLine()) {
        const QByteArray line = control.readLine();
        const QByteArray code = line.left(3);
        bool isCode = false;
        const int number = code.toInt(&isCode);
        if (!multiLineCode.isEmpty()) {
            // Only "code " ends a multi-line reply; the lines between are text.
            if (code != multiLineCode || line.size() < 4 || line.at(3) != ' ')
                continue;
            multiLineCode.clear();
        } else if (isCode && line.size() >= 4 && line.at(3) == '-') {
            // "220-Welcome" opens a reply that runs until a line starting with "220 "; just that
            // last line goes to onReply().
            multiLineCode = code;
            continue;
        }
        if (!isCode) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("not an FTP reply"));
            return;
        }
        onReply(number, line.mid(4));
        // Handling the reply may have dropped the connection or begun a new one, so no further
        // line may be read here.
        if (control.state() != QAbstractSocket::ConnectedState)
            return;
    }
}

void FtpClient::onReply(int code, const QByteArray &text)
{
    // A 120 before the greeting, for example, changes nothing: the 220 still follows. After RETR a
    // 1xx reply matters, since it opens the transfer.
    if (isPreliminary(code) && step != Step::Retrieve)
        return;
    switch (step) {
    case Step::Idle:
    case Step::Connecting:
        // Unasked, as when a server says goodbye to an idle connection (421).
        abort();
        return;
    case Step::Greeting:
        if (code == 220)
            send("USER " + (server.userName().isEmpty() ? QByteArray("anonymous") : server.userName().toUtf8()), Step::User);
        else
            fail(QNetworkReply::ConnectionRefusedError, replyText(code, text));
        return;
    case Step::User:
        // 230 straight after USER means that the server wants no password, so PASS is left out.
        if (code == 230)
            send("TYPE I", Step::Type);
        else if (code == 331)
            send("PASS " + (server.password().isEmpty() ? QByteArray("anonymous@") : server.password().toUtf8()), Step::Password);
        else
            fail(QNetworkReply::AuthenticationRequiredError, QStringLiteral("login refused (%1)").arg(code));
        return;
    case Step::Password:
        // Only the code: some servers repeat what they were sent.
        if (code == 230 || code == 202)
            send("TYPE I", Step::Type);
        else
            fail(QNetworkReply::AuthenticationRequiredError, QStringLiteral("login refused (%1)").arg(code));
        return;
    case Step::Type:
        if (code != 200) {
            fail(QNetworkReply::ProtocolFailure, replyText(code, text));
            return;
        }
        // The connection counts as reusable only now: login and binary type both hold for later
        // files, which start at the passive command.
        loggedIn = true;
        send(extendedPassiveRefused ? "PASV" : "EPSV", extendedPassiveRefused ? Step::Passive : Step::ExtendedPassive);
        return;
    case Step::ExtendedPassive:
        if (code == 229) {
            openData(quint16(extendedPassivePort(text)));
        } else if (code >= 500) {
            // Kept across files and new logins, so that later transfers go straight to PASV. A 4xx
            // reply does not come here but fails the transfer.
            extendedPassiveRefused = true;
            send("PASV", Step::Passive);
        } else {
            fail(QNetworkReply::ProtocolFailure, replyText(code, text));
        }
        return;
    case Step::Passive:
        if (code == 227 && passivePort(text) > 0)
            openData(quint16(passivePort(text)));
        else
            fail(QNetworkReply::ProtocolFailure, replyText(code, text));
        return;
    case Step::Retrieve:
    case Step::Transfer:
        if (code == 125 || code == 150) {
            // Past this point onControlError() no longer starts over, as bytes of the file may
            // already have reached the reader.
            step = Step::Transfer;
        } else if (code == 226 || code == 250) {
            // This reply can overtake the last data or come after it, so it is only noted;
            // whichever of the two ends comes second finishes the transfer.
            confirmed = true;
            finishIfComplete();
        } else if (!isPreliminary(code)) {
            fail(code == 550 || code == 450 ? QNetworkReply::ContentNotFoundError : QNetworkReply::ProtocolFailure, replyText(code, text));
        }
        return;
    }
}

void FtpClient::openData(quint16 port)
{
    if (port == 0) {
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("no data port in the passive reply"));
        return;
    }
    // Closing a leftover data socket is harmless to the state: step is still at a passive command,
    // so onDataClosed() ignores the signal.
    data.abort();
    dataClosed = false;
    data.connectToHost(control.peerAddress(), port);
}

void FtpClient::onDataClosed()
{
    if (step != Step::Retrieve && step != Step::Transfer)
        return;
    dataClosed = true;
    finishIfComplete();
}

void FtpClient::finishIfComplete()
{
    // A closed data connection alone may be a broken one, and a 226 alone may arrive with data
    // still under way. Only both together mean a whole file.
    if (!confirmed || !dataClosed)
        return;
    // Idle before the signal, so that a receiver calling retrieve() at once can reuse the
    // connection instead of aborting it.
    step = Step::Idle;
    emit finished(QNetworkReply::NoError, QString());
}

void FtpClient::onControlError()
{
    if (step == Step::Idle) {
        loggedIn = false; // the server closed an idle connection
        return;
    }
    // A connection kept from an earlier file may have been closed by the
    // server just before this file was asked for: log in afresh, once.
    if (reused && (step == Step::ExtendedPassive || step == Step::Passive || step == Step::Retrieve)) {
        // Cleared so that a second loss is reported and not retried again. server and path still
        // describe this file, so the new login leads on to the same RETR.
        reused = false;
        connectControl();
        return;
    }
    failForSocket(control);
}
