// The update as the window shows it: the engine runs it, the window shows
// each file's status and progress, the boxes and the end state.

#include "qtdownload.h"

#include "diskspace.h"
#include "ui_qtdownload.h"
#include "updaterun.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

void QtDownload::StartDownloadConfig()
{
    outcome = run->run();
    // Queued: it runs once the end state and any box below are shown.
    if (closeWhenDone)
        QTimer::singleShot(0, qApp, &QApplication::closeAllWindows);
    switch (*outcome) {
    case UpdateRun::Outcome::Installed:
        ui->labelStateTitle->hide();
        ui->pushButtonStart->show();
        ui->progressBar->hide();
        ui->toolButtonPic->setText(tr("升级成功，欢迎使用！"));
        status->show(tr("状态：更新完成"));
        return;
    case UpdateRun::Outcome::NothingToUpdate:
        status->show(tr("状态：已是最新版本（already up to date）"));
        return;
    case UpdateRun::Outcome::TimedOut:
    case UpdateRun::Outcome::Cancelled:
        QMessageBox::critical(this, tr("错误"), tr("下载超时！网络错误或服务器繁忙！"), QMessageBox::Ok);
        close();
        return;
    case UpdateRun::Outcome::CertificateRefused:
        showRefusal(tr("无法验证更新服务器的证书，更新已取消！"));
        return;
    case UpdateRun::Outcome::ProxyRefused:
        showRefusal(tr("代理服务器拒绝了连接，未安装任何文件！"));
        return;
    case UpdateRun::Outcome::ServerUnreachable:
        showFailure(tr("无法连接更新服务器！"));
        return;
    case UpdateRun::Outcome::LoginRefused:
        showRefusal(tr("更新服务器拒绝登录！"));
        return;
    case UpdateRun::Outcome::ManifestMissing:
        showFailure(tr("更新服务器上没有更新配置！"));
        return;
    case UpdateRun::Outcome::ManifestUnreadable:
        showFailure(tr("未能解析更新配置"));
        return;
    case UpdateRun::Outcome::SignatureRefused:
        showRefusal(tr("更新配置的签名无效，更新已取消！"));
        return;
    case UpdateRun::Outcome::StagingFailed:
        showFailure(tr("无法保存下载的文件 %1，更新未完成！").arg(run->failedFile()));
        return;
    case UpdateRun::Outcome::InstallationFailed:
        showFailure(tr("无法安装文件 %1，已恢复原来的文件，更新未完成！").arg(run->failedFile()));
        return;
    case UpdateRun::Outcome::DiskFull:
        showFailure(tr("磁盘空间不足！更新需要 %1 可用空间，未安装任何文件！").arg(sizeText(run->spaceNeeded())));
        return;
    case UpdateRun::Outcome::FilesInUseCancelled:
        // The user chose this in the box: no further box; the window ends.
        status->show(tr("状态：文件正在使用，更新已取消，下次更新时继续"));
        close();
        return;
    }
}

// Files to replace are in use: the box names them and what holds them; the
// user closes those programs and retries, or cancels the update.
bool QtDownload::askToRetryFilesInUse(const QList<FileInUse> &files)
{
    QStringList lines;
    for (const FileInUse &file : files)
        lines << (file.programs.isEmpty() ? file.name : tr("%1（%2 正在使用）").arg(file.name, file.programs.join(tr("、"))));
    status->show(tr("状态：等待关闭正在使用的文件"));
    const QString text = tr("以下文件正在被其他程序使用，无法更新：\n\n%1\n\n请关闭这些程序后点击“重试”；"
                            "点击“取消”将结束更新，已下载的文件保留到下次更新。")
                             .arg(lines.join(QLatin1Char('\n')));
    return QMessageBox::warning(this, tr("文件正在使用"), text, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry)
        == QMessageBox::Retry;
}

void QtDownload::showDownloadStatus(int position, int count, const QString &fileName, qint64 size)
{
    status->showSoon(tr("状态(%1/%2)：正在下载 %3").arg(position).arg(count).arg(fileName));
    currentSize = size;
    DownloadProgress(0, size);
}

// A run that ends without an update: the status line and the box say why;
// the window stays open on that status until the user closes it.
void QtDownload::showFailure(const QString &text)
{
    status->show(tr("状态：%1").arg(text));
    QMessageBox::critical(this, tr("错误"), text, QMessageBox::Ok);
}

// A refusal (proxy, certificate, login, signature) ends the run as a
// time-out does: the box, then the window closes and the program ends.
void QtDownload::showRefusal(const QString &text)
{
    showFailure(text);
    close();
}
