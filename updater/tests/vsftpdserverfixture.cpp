/*
 * Runs the FTPS server script as a child process and gives the test an address to reach it. Each
 * start() ends the earlier run, replaces the state folder, draws a new account and builds the
 * address from that account and the one port reported back. The state folder outlives stop(), so
 * the certificate path stays usable until the next start() or destruction.
 */
#include "vsftpdserverfixture.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#ifndef VSFTPDSERVER_SCRIPT
#error "VSFTPDSERVER_SCRIPT must name vsftpdserver.py"
#endif

namespace {

QString randomHex(int bytes)
{
    // Left uninitialised because the loop fills every byte; 4 bytes become 8 hex digits.
    QByteArray random(bytes, Qt::Uninitialized);
    for (char &byte : random)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(random.toHex());
}

} // namespace

VsftpdServerFixture::~VsftpdServerFixture()
{
    // Members are destroyed in reverse order, state before process, so without this the folder
    // would go while the server still runs.
    stop();
}

QString VsftpdServerFixture::unavailableReason()
{
#ifdef Q_OS_WIN
    return QString(); // the broker starts it on the Linux side, and tells when it cannot
#else
    if (geteuid() != 0)
        return QStringLiteral("vsftpd needs root (it makes a local account)");
    if (!QFileInfo(QStringLiteral("/usr/sbin/vsftpd")).isExecutable())
        return QStringLiteral("vsftpd is not installed (scripts/install-deps.sh)");
    return QString();
#endif
}

QString VsftpdServerFixture::start(const QString &root, Tls tls)
{
    stop();
    state = std::make_unique<QTemporaryDir>();
    const QString user = QStringLiteral("upd-ftps-") + randomHex(4);
    const QString password = randomHex(12);
    const QList<int> ports = process.start(QStringLiteral(VSFTPDSERVER_SCRIPT),
        {QStringLiteral("--root"), root, QStringLiteral("--state"), state->path(), QStringLiteral("--user"), user,
            QStringLiteral("--password"), password, QStringLiteral("--tls"),
            tls == ExplicitTls ? QStringLiteral("explicit") : QStringLiteral("implicit")});
    if (ports.size() != 1)
        return QString();
    return QStringLiteral("%1://%2:%3@127.0.0.1:%4/")
        .arg(tls == ExplicitTls ? QStringLiteral("ftpes") : QStringLiteral("ftps"), user, password)
        .arg(ports.at(0));
}

QString VsftpdServerFixture::caCertificatePath() const
{
    return state ? state->filePath(QStringLiteral("ca.pem")) : QString();
}

void VsftpdServerFixture::stop()
{
    process.stop();
}
