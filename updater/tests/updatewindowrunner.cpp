#include "updatewindowrunner.h"

#include "messageboxes.h"
#include "qtdownload.h"
#include "startup.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

// Every status a run ends with while its window stays open (installed,
// nothing to update, or why it failed) starts so; so does only one other,
// the form's initial text. Downloads show "状态(n/m)：...".
const QString FinalStatusPrefix = QStringLiteral("状态：");
const QString InitialStatus = QStringLiteral("状态：正在解析配置文件...");

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
}

// Watches every event of the application, so that each status text is seen
// even when a download finishes within one pass of the event loop.
class WindowObserver : public QObject
{
public:
    WindowObserver(QtDownload &window, QString closeWhenStatusContains)
        : window(window), status(window.findChild<QLabel *>(QStringLiteral("labelStateTitle"))),
          closeWhen(std::move(closeWhenStatusContains)), out(stdout)
    {
        out.setCodec("UTF-8");
        qApp->installEventFilter(this);
        const QString answer = qEnvironmentVariable("UPDATE_WINDOW_BOX_ANSWER");
        if (answer == QLatin1String("retry"))
            boxes.answerWith(QMessageBox::Retry, 300);
        else if (answer == QLatin1String("cancel"))
            boxes.answerWith(QMessageBox::Cancel, 0);
    }

    ~WindowObserver() override { qApp->removeEventFilter(this); }

    WindowObserver(const WindowObserver &) = delete;
    WindowObserver &operator=(const WindowObserver &) = delete;

    void reportFinalState()
    {
        checkStatus();
        reportWidget(QStringLiteral("toolButtonPic"), window.findChild<QToolButton *>(QStringLiteral("toolButtonPic")));
        reportWidget(QStringLiteral("labelStateTitle"), status);
        reportWidget(QStringLiteral("pushButtonStart"), window.findChild<QPushButton *>(QStringLiteral("pushButtonStart")));
        auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
        for (const ShownBox &box : boxes.boxes())
            out << "box\t" << oneLine(box.title) << '\t' << oneLine(box.text) << '\t' << box.buttonCount << '\t' << int(box.hasParent)
                << '\t' << int(box.icon) << '\n';
        out << "widget\tprogressBar\t" << int(bar->isVisibleTo(&window)) << '\t' << bar->value() << '/' << bar->maximum() << '\n';
        out.flush();
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(object))
            saveScreenshot(*static_cast<QWidget *>(object), QStringLiteral("-box"));
        checkStatus();
        return false;
    }

private:
    void checkStatus()
    {
        const QString text = status->text();
        if (text == lastStatus)
            return;
        lastStatus = text;
        out << "status\t" << oneLine(text) << '\n';
        out.flush();
        if (!closeWhen.isEmpty() && text.contains(closeWhen)) {
            closeWhen.clear();
            QTimer::singleShot(200, &window, &QWidget::close);
        }
        if (text.startsWith(FinalStatusPrefix) && text != InitialStatus) {
            // Closed once any box the run shows with it is dismissed, as a user would.
            QTimer::singleShot(0, this, &WindowObserver::closeOnceNoBoxIsOpen);
        }
    }

    // With UPDATE_WINDOW_SCREENSHOT set to a path ending in ".png", saves the
    // widget there, with suffix inserted before the extension.
    static void saveScreenshot(QWidget &widget, const QString &suffix)
    {
        QString path = qEnvironmentVariable("UPDATE_WINDOW_SCREENSHOT");
        if (path.isEmpty())
            return;
        path.insert(path.size() - 4, suffix);
        widget.grab().save(path);
    }

    void closeOnceNoBoxIsOpen()
    {
        // Also while a box's own event loop is still ending: the window
        // may close right after it.
        if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1) {
            QTimer::singleShot(50, this, &WindowObserver::closeOnceNoBoxIsOpen);
            return;
        }
        out << "window\t" << int(window.isVisible()) << '\n';
        out.flush();
        saveScreenshot(window, QString());
        window.close();
    }

    void reportWidget(const QString &name, QWidget *widget)
    {
        const QString text = widget->property("text").toString();
        out << "widget\t" << name << '\t' << int(widget->isVisibleTo(&window)) << '\t' << oneLine(text) << '\n';
    }

    QtDownload &window;
    QLabel *status;
    QString closeWhen;
    QString lastStatus;
    MessageBoxWatcher boxes;
    QTextStream out;
};

} // namespace

int runUpdateWindow(int &argc, char **argv, const QString &serverBase, const QString &closeWhenStatusContains)
{
#ifdef Q_OS_WIN
    // The log is read as UTF-8: Windows would write it in its ANSI code page,
    // which need not hold the Chinese texts.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        std::fputs((message + QLatin1Char('\n')).toUtf8().constData(), stderr);
        std::fflush(stderr);
    });
#endif
    QApplication app(argc, argv);
    applyStyleSheet(app);
    int result = 0;
    {
        QtDownload window;
        window.SetServerUrl(serverBase);
        window.setProxy(ProxySetting::fromText(readProxySetting()));
        window.show();
        WindowObserver observer(window, closeWhenStatusContains);
        app.exec();
        observer.reportFinalState();
        result = window.exitCode();
    } // the window's destructor starts the self-replacement script, if written
    return result;
}
