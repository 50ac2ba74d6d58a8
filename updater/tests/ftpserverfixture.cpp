/*
 * Runs the FTP server script as a child process and turns each way of starting it into
 * command-line arguments. Every start goes through launch(), which ends the previous server,
 * clears its logs and builds the base address from the port the script reports. The server and
 * this class share two log files: the script writes them, and logins() and bytesSent() read them
 * afresh on each call.
 */
#include "ftpserverfixture.h"

#include <QFile>
#include <QStringList>

#ifndef FTPSERVER_SCRIPT
#error "FTPSERVER_SCRIPT must name ftpserver.py"
#endif

namespace {

const QString LoginLog = QStringLiteral("logins.txt");
const QString TransferLog = QStringLiteral("transfers.txt");

QString paceName(FtpServerFixture::Pace pace)
{
    switch (pace) {
    case FtpServerFixture::Slow:
        return QStringLiteral("slow");
    case FtpServerFixture::Stall:
        return QStringLiteral("stall");
    case FtpServerFixture::Delay:
        return QStringLiteral("delay");
    case FtpServerFixture::Cut:
        return QStringLiteral("cut");
    case FtpServerFixture::Normal:
        break;
    }
    // Normal has no name because paceArguments() passes nothing for it.
    return QString();
}

} // namespace

const QString FtpServerFixture::User = QStringLiteral("updater");
const QString FtpServerFixture::Password = QStringLiteral("Pw7-secret-Zq");

FtpServerFixture::~FtpServerFixture()
{
    // Must come before the members are destroyed: logFolder goes before process, so the server
    // would otherwise outlive its log folder.
    stop();
}

QString FtpServerFixture::start(const QString &root, const QMap<QString, Pace> &paces, const QStringList &serverOptions)
{
    return launch(QStringList {QStringLiteral("--root"), root} + serverOptions + paceArguments(paces));
}

QString FtpServerFixture::startTls(const QString &root, Tls tls, const QMap<QString, Pace> &paces)
{
    // Each FTPS start gets a new, empty state folder; caCertificatePath() points into it.
    tlsState = std::make_unique<QTemporaryDir>();
    const QStringList arguments {QStringLiteral("--root"), root, QStringLiteral("--tls"),
        tls == ExplicitTls ? QStringLiteral("explicit") : QStringLiteral("implicit"), QStringLiteral("--state"), tlsState->path()};
    return launch(arguments + paceArguments(paces), tls == ExplicitTls ? QStringLiteral("ftpes") : QStringLiteral("ftps"));
}

QStringList FtpServerFixture::paceArguments(const QMap<QString, Pace> &paces) const
{
    QStringList arguments;
    for (auto pace = paces.cbegin(); pace != paces.cend(); ++pace) {
        // A file a.bin with pace Slow becomes --pace a.bin=slow.
        if (pace.value() != Normal)
            arguments << QStringLiteral("--pace") << pace.key() + QLatin1Char('=') + paceName(pace.value());
    }
    return arguments;
}

QString FtpServerFixture::startSilent()
{
    return launch({QStringLiteral("--root"), QStringLiteral("."), QStringLiteral("--silent")});
}

QString FtpServerFixture::launch(const QStringList &arguments, const QString &scheme)
{
    // The old server must be gone before its logs are removed, so that the counts start again from
    // zero.
    stop();
    QFile::remove(logFolder.filePath(LoginLog));
    QFile::remove(logFolder.filePath(TransferLog));
    const QStringList common {QStringLiteral("--user"), User, QStringLiteral("--password"), Password, QStringLiteral("--login-log"),
        logFolder.filePath(LoginLog), QStringLiteral("--transfer-log"), logFolder.filePath(TransferLog)};
    const QList<int> ports = process.start(QStringLiteral(FTPSERVER_SCRIPT), common + arguments);
    // Anything but exactly one port means the start failed; serverPort then stays 0, as stop()
    // left it.
    if (ports.size() != 1)
        return QString();
    serverPort = ports.at(0);
    // User and password go in unescaped, so they may hold only characters that are plain in a URL.
    return QStringLiteral("%1://%2:%3@127.0.0.1:%4/").arg(scheme, User, Password).arg(serverPort);
}

void FtpServerFixture::outage(int ms)
{
    // Passing the current port keeps addresses already handed out valid.
    process.outage(ms, {QStringLiteral("--port"), QString::number(serverPort)});
}

qint64 FtpServerFixture::bytesSent() const
{
    QFile log(logFolder.filePath(TransferLog));
    qint64 total = 0;
    if (log.open(QIODevice::ReadOnly)) {
        // Adds the second field of each line; a line without one counts as 0.
        while (!log.atEnd())
            total += log.readLine().trimmed().split(' ').value(1).toLongLong();
    }
    return total;
}

QString FtpServerFixture::caCertificatePath() const
{
    return tlsState ? tlsState->filePath(QStringLiteral("ca.pem")) : QString();
}

int FtpServerFixture::logins() const
{
    QFile log(logFolder.filePath(LoginLog));
    // One line is one login; no log yet means none.
    return log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') : 0;
}

void FtpServerFixture::stop()
{
    // The logs stay, so both counts can still be read after stopping.
    serverPort = 0;
    process.stop();
}
