#pragma once

#include "proxysetting.h"
#include "statusline.h"
#include "updaterun.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class QCloseEvent;
class Ui_QtDownload;

// The updater's only window. It runs the update engine once, shortly after it
// has been shown, and shows what the engine does: the banner, the status
// line, the progress bar, the boxes and the start button. Closing it cancels
// a running transfer.
class QtDownload : public QWidget
{
    Q_OBJECT

public:
    // What a transfer shows (status line, progress bar) changes at most this often.
    static constexpr int RefreshIntervalMs = 50;

    explicit QtDownload(QWidget *parent = nullptr);
    ~QtDownload() override;

    QtDownload(const QtDownload &) = delete;
    QtDownload &operator=(const QtDownload &) = delete;

    // The update location becomes the base address followed by "~repair/".
    void SetServerUrl(const QString &url);
    // For unattended runs: once the run has ended, the window closes by
    // itself, and so does a box it shows with its end.
    void setCloseWhenDone(bool close) { closeWhenDone = close; }
    // An installation cut off earlier was finished at this start: the run
    // reports an update when it finds the release in place.
    void setInstalledAtStart(bool installed) { run->setInstalledAtStart(installed); }
    // The proxy every transfer of the run goes through.
    void setProxy(const ProxySetting &proxy) { run->fetcher().setProxy(proxy); }
    // How the run ended, as the program's exit code (exitcode.h).
    int exitCode() const;

public slots:
    void StartDownloadConfig();
    QByteArray NetworkDownload(const QUrl &url);
    void DownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void DownloadError(QNetworkReply::NetworkError code);
    void slotReadyRead();
    void handleTimeOut();
    bool copyDirectoryFiles(QDir fromDir, QDir toDir, bool coverFileIfExist);
    bool DeleteDirectory(QString path, bool removeDirPath);

private slots:
    void on_pushButtonStart_clicked();
    QString GetFileVertion(QString fullName);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showDownloadStatus(int position, int count, const QString &fileName, qint64 size);
    void showFailure(const QString &text);
    void showRefusal(const QString &text);
    bool askToRetryFilesInUse(const QList<FileInUse> &files);

    QString serverUrl;
    Ui_QtDownload *ui;
    std::unique_ptr<StatusLine> status;
    UpdateRun *run;
    std::optional<UpdateRun::Outcome> outcome;
    bool closeWhenDone = false;
    qint64 currentSize = -1; // listed size of the file being fetched; -1 for other transfers
    QElapsedTimer progressShown;
};
