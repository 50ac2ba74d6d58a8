// The window's life: construction, closing, the start button and the
// hand-over to the self-replacement script at the end.

#include "qtdownload.h"

#include "programnames.h"
#include "programlaunch.h"
#include "selfreplacescript.h"
#include "ui_qtdownload.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QTimer>

QtDownload::QtDownload(QWidget *parent)
    : QWidget(parent), ui(new Ui_QtDownload), timer(nullptr), timeoutCount(0)
{
    ui->setupUi(this);
    setWindowTitle(tr("Tavro更新程序"));
    setMinimumSize(650, 380);
    setMaximumSize(650, 380);
    ui->treeWidget->hide();
    ui->pushButtonStart->hide();
    timeoutCount = 0;

    timer = new QTimer(this);
    connect(timer, SIGNAL(timeout()), this, SLOT(handleTimeOut()));

    // A script left by an earlier run must not be started at the end of this one.
    QFile::remove(SelfReplaceScriptName);

    // The update runs from within the event loop, once the location is set
    // and the window is shown.
    QTimer::singleShot(1, this, SLOT(StartDownloadConfig()));
}

QtDownload::~QtDownload()
{
    qDebug() << "quit QtDownload";
    delete ui;
    delete timer;
    if (QFile::exists(SelfReplaceScriptName))
        startSelfReplaceScript();
}

void QtDownload::SetServerUrl(const QString &url)
{
    serverUrl = url + QStringLiteral("~repair/");
}

void QtDownload::closeEvent(QCloseEvent *event)
{
    Q_UNUSED(event)
    qDebug() << "close QtDownload";
    timeoutCount = 3;
    timer->stop();
    loop.quit();
}

void QtDownload::on_pushButtonStart_clicked()
{
    startMainProgram();
    close();
}
