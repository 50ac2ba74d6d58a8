// The update as the window shows it: the engine runs it, the window shows
// each file's status and progress, the boxes and the end state.

#include "qtdownload.h"

#include "ui_qtdownload.h"
#include "updaterun.h"

#include <QMessageBox>

void QtDownload::StartDownloadConfig()
{
    switch (run->run()) {
    case UpdateRun::Outcome::Installed:
        ui->labelStateTitle->hide();
        ui->pushButtonStart->show();
        ui->progressBar->hide();
        break;
    case UpdateRun::Outcome::NothingInstalled:
        break;
    case UpdateRun::Outcome::TimedOut:
    case UpdateRun::Outcome::Cancelled:
        QMessageBox::critical(this, tr("错误"), tr("下载超时！网络错误或服务器繁忙！"), QMessageBox::Ok);
        close();
        return;
    case UpdateRun::Outcome::CertificateRefused:
        QMessageBox::critical(this, tr("错误"), tr("无法验证更新服务器的证书，更新已取消！"), QMessageBox::Ok);
        close();
        return;
    }
    ui->toolButtonPic->setText(tr("升级成功，欢迎使用！"));
    ui->labelStateTitle->setText(tr("状态：更新完成"));
}

void QtDownload::showDownloadStatus(int position, int count, const QString &fileName, qint64 size)
{
    ui->labelStateTitle->setText(tr("状态(%1/%2)：正在下载 %3").arg(position).arg(count).arg(fileName));
    currentSize = size;
    DownloadProgress(0, size);
}

void QtDownload::showManifestError()
{
    QMessageBox::critical(nullptr, tr("错误"), tr("未能解析更新配置"));
}
