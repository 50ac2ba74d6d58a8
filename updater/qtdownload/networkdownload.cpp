// The window's transfer slots: one address fetched into memory, and what the
// engine's transfers show while they run.

#include "qtdownload.h"

#include "ui_qtdownload.h"
#include "updaterun.h"

#include <QBuffer>
#include <QDebug>

#include <limits>

namespace {

// The progress bar counts in int; larger sizes are shown in units of a
// power of two so that the listed size fits.
int progressUnits(qint64 bytes, qint64 total)
{
    int shift = 0;
    while ((total >> shift) > std::numeric_limits<int>::max())
        ++shift;
    return static_cast<int>(qBound<qint64>(0, bytes >> shift, std::numeric_limits<int>::max()));
}

} // namespace

QByteArray QtDownload::NetworkDownload(const QUrl &url)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    const FetchResult result = run->fetcher().fetch(url, bytes);
    DownloadProgress(result.received, currentSize);
    return bytes.data();
}

// With total unknown (negative) the bar keeps the maximum its caller set.
void QtDownload::DownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    if (bytesTotal >= 0)
        ui->progressBar->setMaximum(progressUnits(bytesTotal, bytesTotal));
    ui->progressBar->setValue(progressUnits(bytesReceived, bytesTotal));
}

void QtDownload::DownloadError(QNetworkReply::NetworkError code)
{
    // Only the code: the reply's error text holds the address with its password.
    qDebug() << tr("网络错误：%1").arg(static_cast<int>(code));
}

// Data arrives in many small blocks; a progress bar repaints at once when its
// value changes visibly, so it is moved at most every RefreshIntervalMs.
void QtDownload::slotReadyRead()
{
    if (progressShown.isValid() && progressShown.elapsed() < RefreshIntervalMs)
        return;
    progressShown.start();
    DownloadProgress(run->fetcher().received(), currentSize);
}

void QtDownload::handleTimeOut()
{
    qDebug() << "超时次数....." << run->fetcher().stallCount();
}
