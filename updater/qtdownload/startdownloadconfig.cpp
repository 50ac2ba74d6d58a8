// The update procedure: manifest, comparison, download, installation.

#include "qtdownload.h"

#include "manifestname.h"
#include "programnames.h"
#include "qtxml.h"
#include "selfreplacescript.h"
#include "ui_qtdownload.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidgetItemIterator>

namespace {

const QString ManifestName = QStringLiteral("QNAPP.xml");
const QString StagingFolder = QStringLiteral("cache/update_temp/");
const QString CacheFolder = QStringLiteral("cache/");

// A transfer that keeps completing with the wrong length (a wrong listed size,
// a file missing on the server) never stalls; without a bound it would be
// fetched forever.
const int MaxAttemptsPerFile = 10;

// The release version: what follows the first "[" up to the next "]".
QString releaseVersion(const QString &label)
{
    const int open = label.indexOf(QLatin1Char('['));
    if (open < 0)
        return QString();
    const int close = label.indexOf(QLatin1Char(']'), open + 1);
    return label.mid(open + 1, close < 0 ? -1 : close - open - 1);
}

} // namespace

void QtDownload::StartDownloadConfig()
{
    const QByteArray manifest = NetworkDownload(QUrl(serverUrl + ManifestName, QUrl::TolerantMode));
    QtXML xml(ui->treeWidget);
    xml.readData(manifest); // a failed parse has shown its own box; go on with what was read

    // Compare every listed file with the disk; names map to listed sizes, in name order.
    QMap<QString, int> fetchList;
    QString version;
    bool labelRow = true;
    for (QTreeWidgetItemIterator it(ui->treeWidget); *it; ++it) {
        if (labelRow) {
            labelRow = false;
            version = releaseVersion((*it)->text(0));
            qDebug() << version;
            continue;
        }
        const QString name = (*it)->text(0);
        const int listedSize = (*it)->text(1).toInt(nullptr, 10);
        if (!isSafeManifestName(name)) {
            qDebug() << "拒绝不安全的文件名" << name;
            continue;
        }
        const QFileInfo local(name);
        if (!local.exists() || local.size() != listedSize) {
            fetchList.insert(name, listedSize);
        } else if (name == MainProgramName) {
            const QString localVersion = GetFileVertion(MainProgramName);
            qDebug() << version << localVersion;
            if (version > QString::fromLatin1(localVersion.toLatin1()))
                fetchList.insert(name, listedSize);
        }
    }

    int position = fetchList.isEmpty() ? 0 : 1;
    for (auto entry = fetchList.cbegin(); entry != fetchList.cend(); ++entry) {
        const QString &name = entry.key();
        const int listedSize = entry.value();
        const QString stagingPath = StagingFolder + name;
        const QFileInfo staged(stagingPath);
        QDir().mkpath(staged.absolutePath());

        ui->labelStateTitle->setText(tr("状态(%1/%2)：正在下载 %3")
                                         .arg(position)
                                         .arg(fetchList.size())
                                         .arg(staged.fileName()));
        ui->progressBar->setMaximum(listedSize);
        ui->progressBar->setValue(0);

        const QUrl address(serverUrl + name, QUrl::TolerantMode);
        timeoutCount = 0;
        QByteArray bytes = NetworkDownload(address);
        for (int attempts = 1; bytes.size() != listedSize; ++attempts) {
            if (timeoutCount > 2 || attempts >= MaxAttemptsPerFile) {
                timer->stop();
                QMessageBox::critical(this, tr("错误"), tr("下载超时！网络错误或服务器繁忙！"), QMessageBox::Ok);
                close();
                return;
            }
            bytes = NetworkDownload(address);
        }

        QString destination = stagingPath;
        if (name == UpdaterProgramName) {
            destination = CacheFolder + name;
            writeSelfReplaceScript(UpdaterProgramName); // without it the old program simply stays
        }
        QFile file(destination);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
            file.close();
#ifndef Q_OS_WIN
            // A manifest carries no permissions; the main program must stay
            // startable by the start button (the copy on installation keeps them).
            if (name == MainProgramName)
                file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
#endif
            ++position;
        }
    }

    if (position > 1) {
        timer->stop();
        ui->labelStateTitle->hide();
        ui->pushButtonStart->show();
        ui->progressBar->hide();

        const QString appFolder = QCoreApplication::applicationDirPath();
        copyDirectoryFiles(QDir(QStringLiteral("%1/%2").arg(appFolder, StagingFolder)), QDir(appFolder), true);
        DeleteDirectory(StagingFolder, false);

        const QDir folder(appFolder);
        const QFileInfoList oldCopies = folder.entryInfoList(QStringList(OldMainProgramPattern));
        for (const QFileInfo &old : oldCopies) {
            qDebug() << "删除旧程序" << old.absoluteFilePath();
            QFile::remove(old.absoluteFilePath());
        }
    }

    ui->toolButtonPic->setText(tr("升级成功，欢迎使用！"));
    ui->labelStateTitle->setText(tr("状态：更新完成"));
}
