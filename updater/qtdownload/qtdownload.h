#pragma once

#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QNetworkReply>
#include <QString>
#include <QUrl>
#include <QWidget>

class QCloseEvent;
class QTimer;
class Ui_QtDownload;

// The updater's only window. It shows the banner, the status line and the
// progress bar, owns the blocking download machinery and runs the update
// procedure once, shortly after it has been shown.
class QtDownload : public QWidget
{
    Q_OBJECT

public:
    explicit QtDownload(QWidget *parent = nullptr);
    ~QtDownload() override;

    QtDownload(const QtDownload &) = delete;
    QtDownload &operator=(const QtDownload &) = delete;

    // The update location becomes the base address followed by "~repair/".
    void SetServerUrl(const QString &url);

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
    QString serverUrl;
    Ui_QtDownload *ui;
    QTimer *timer;
    QEventLoop loop;
    int timeoutCount;
};
