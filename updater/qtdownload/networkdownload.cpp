// The blocking download: one transfer per call, waited for in the window's
// nested event loop while the window stays responsive.

#include "qtdownload.h"

#include "ui_qtdownload.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

// A stall is this long without any data event while data had flowed.
const int StallIntervalMs = 5000;

// Before the first data event of the run the stall timer is idle, so nothing
// else would end a wait on a server that accepts the connection and never
// answers. Such a wait ends after this long and counts as a stall.
const int FirstDataLimitMs = 30000;

} // namespace

QByteArray QtDownload::NetworkDownload(const QUrl &url)
{
    std::unique_ptr<QNetworkAccessManager> manager(new QNetworkAccessManager);
    // QUrl's debug form leaves the password out.
    qDebug() << "正在下载" << url;

    QNetworkReply *reply = manager->get(QNetworkRequest(url));
    connect(reply, SIGNAL(readyRead()), this, SLOT(slotReadyRead()));
    connect(reply, SIGNAL(error(QNetworkReply::NetworkError)), this,
            SLOT(DownloadError(QNetworkReply::NetworkError)));
    connect(reply, SIGNAL(downloadProgress(qint64, qint64)), this,
            SLOT(DownloadProgress(qint64, qint64)));
    connect(reply, SIGNAL(finished()), &loop, SLOT(quit()));

    QTimer firstDataLimit;
    firstDataLimit.setSingleShot(true);
    firstDataLimit.setTimerType(Qt::PreciseTimer);
    connect(&firstDataLimit, &QTimer::timeout, this, [this] {
        // Once data has flowed the stall timer bounds the wait instead.
        if (!timer->isActive())
            handleTimeOut();
    });
    if (!timer->isActive())
        firstDataLimit.start(FirstDataLimitMs);

    loop.exec(QEventLoop::AllEvents);

    const QByteArray bytes = reply->readAll();
    // The manager takes the reply with it; a transfer still running is
    // aborted, and its last signals must not reach the window any more.
    reply->disconnect(this);
    reply->disconnect(&loop);
    return bytes;
}

void QtDownload::DownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    Q_UNUSED(bytesTotal)
    ui->progressBar->setValue(static_cast<int>(bytesReceived));
    slotReadyRead();
}

void QtDownload::DownloadError(QNetworkReply::NetworkError code)
{
    // Only the code: the reply's error text holds the address with its password.
    qDebug() << tr("网络错误：%1").arg(static_cast<int>(code));
    loop.quit();
}

void QtDownload::slotReadyRead()
{
    if (timer->isActive())
        timer->stop();
    timer->setTimerType(Qt::PreciseTimer);
    timer->start(StallIntervalMs);
}

void QtDownload::handleTimeOut()
{
    ++timeoutCount;
    qDebug() << "超时次数....." << timeoutCount;
    loop.quit();
}
