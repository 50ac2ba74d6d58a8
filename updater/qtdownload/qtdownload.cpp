// The window's life: construction, closing, the start button and the
// hand-over to the self-replacement script at the end.

#include "qtdownload.h"

#include "programlaunch.h"
#include "selfreplacescript.h"
#include "ui_qtdownload.h"
#include "updaterun.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTimer>

QtDownload::QtDownload(QWidget *parent) : QWidget(parent), ui(new Ui_QtDownload), run(new UpdateRun(this))
{
    ui->setupUi(this);
    status = std::make_unique<StatusLine>(*ui->labelStateTitle, RefreshIntervalMs);
    setWindowTitle(tr("Tavro更新程序"));
    setMinimumSize(650, 380);
    setMaximumSize(650, 380);
    ui->treeWidget->hide();
    ui->pushButtonStart->hide();

    Fetcher &transfers = run->fetcher();
    connect(&transfers, SIGNAL(dataArrived(qint64)), this, SLOT(slotReadyRead()));
    connect(&transfers, SIGNAL(failed(QNetworkReply::NetworkError)), this, SLOT(DownloadError(QNetworkReply::NetworkError)));
    connect(&transfers, SIGNAL(stalled()), this, SLOT(handleTimeOut()));
    connect(run, &UpdateRun::fileStarted, this, &QtDownload::showDownloadStatus);
    run->setFilesInUseQuestion([this](const QList<FileInUse> &files) { return askToRetryFilesInUse(files); });
    run->setApplicationFolder(QCoreApplication::applicationDirPath());

    // A script left by an earlier run must not be started at the end of this one.
    QFile::remove(QDir(QCoreApplication::applicationDirPath()).filePath(SelfReplaceScriptName));

    // The update runs from within the event loop, once the location is set
    // and the window is shown.
    QTimer::singleShot(1, this, SLOT(StartDownloadConfig()));
}

QtDownload::~QtDownload()
{
    qDebug() << "quit QtDownload";
    delete ui;
    const QString appFolder = QCoreApplication::applicationDirPath();
    if (QFile::exists(QDir(appFolder).filePath(SelfReplaceScriptName)))
        startSelfReplaceScript(appFolder);
}

void QtDownload::SetServerUrl(const QString &url)
{
    serverUrl = url + QStringLiteral("~repair/");
    run->setUpdateLocation(serverUrl);
}

void QtDownload::closeEvent(QCloseEvent *event)
{
    Q_UNUSED(event)
    qDebug() << "close QtDownload";
    run->fetcher().cancel();
}

void QtDownload::on_pushButtonStart_clicked()
{
    startMainProgram();
    close();
}
