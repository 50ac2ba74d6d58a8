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
    case FtpServerFixture::Normal:
        break;
    }
    return QString();
}

} // namespace

const QString FtpServerFixture::User = QStringLiteral("updater");
const QString FtpServerFixture::Password = QStringLiteral("Pw7-secret-Zq");

FtpServerFixture::~FtpServerFixture()
{
    stop();
}

QString FtpServerFixture::start(const QString &root, const QMap<QString, Pace> &paces, const QStringList &serverOptions)
{
    QStringList arguments {QStringLiteral("--root"), root, QStringLiteral("--user"), User, QStringLiteral("--password"), Password};
    arguments += serverOptions;
    for (auto pace = paces.cbegin(); pace != paces.cend(); ++pace) {
        if (pace.value() != Normal)
            arguments << QStringLiteral("--pace") << pace.key() + QLatin1Char('=') + paceName(pace.value());
    }
    return launch(arguments);
}

QString FtpServerFixture::startSilent()
{
    return launch({QStringLiteral("--root"), QStringLiteral("."), QStringLiteral("--user"), User, QStringLiteral("--password"), Password,
        QStringLiteral("--silent")});
}

QString FtpServerFixture::launch(const QStringList &arguments)
{
    stop();
    QFile::remove(logFolder.filePath(LoginLog));
    QFile::remove(logFolder.filePath(TransferLog));
    const QList<int> ports = process.start(QStringLiteral(FTPSERVER_SCRIPT),
        QStringList {
            QStringLiteral("--login-log"), logFolder.filePath(LoginLog), QStringLiteral("--transfer-log"), logFolder.filePath(TransferLog)}
            + arguments);
    if (ports.size() != 1)
        return QString();
    serverPort = ports.at(0);
    return QStringLiteral("ftp://%1:%2@127.0.0.1:%3/").arg(User, Password).arg(serverPort);
}

int FtpServerFixture::logins() const
{
    QFile log(logFolder.filePath(LoginLog));
    return log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') : 0;
}

qint64 FtpServerFixture::bytesSent() const
{
    QFile log(logFolder.filePath(TransferLog));
    qint64 sent = 0;
    if (log.open(QIODevice::ReadOnly)) {
        while (!log.atEnd())
            sent += log.readLine().trimmed().split(' ').last().toLongLong();
    }
    return sent;
}

void FtpServerFixture::stop()
{
    serverPort = 0;
    process.stop();
}
