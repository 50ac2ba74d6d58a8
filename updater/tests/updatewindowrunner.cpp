#include "updatewindowrunner.h"

#include "qtdownload.h"
#include "startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

namespace {

const QString CompletionStatus = QStringLiteral("状态：更新完成");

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
        connect(&boxPoll, &QTimer::timeout, this, &WindowObserver::dismissMessageBox);
        boxPoll.start(20);
    }

    void reportFinalState()
    {
        checkStatus();
        reportWidget(QStringLiteral("toolButtonPic"), window.findChild<QToolButton *>(QStringLiteral("toolButtonPic")));
        reportWidget(QStringLiteral("labelStateTitle"), status);
        reportWidget(QStringLiteral("pushButtonStart"), window.findChild<QPushButton *>(QStringLiteral("pushButtonStart")));
        auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
        out << "widget\tprogressBar\t" << int(bar->isVisibleTo(&window)) << '\t' << bar->value() << '/' << bar->maximum() << '\n';
        out.flush();
    }

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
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
        if (text == CompletionStatus) {
            // Still open at completion; closed now, as a user would.
            out << "window\t" << int(window.isVisible()) << '\n';
            out.flush();
            saveScreenshot(window, QString());
            QTimer::singleShot(0, &window, &QWidget::close);
        }
    }

    void dismissMessageBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        const QList<QAbstractButton *> buttons = box->buttons();
        out << "box\t" << oneLine(box->windowTitle()) << '\t' << oneLine(box->text()) << '\t'
            << buttons.size() << '\t' << int(box->parentWidget() == &window) << '\n';
        out.flush();
        saveScreenshot(*box, QStringLiteral("-box"));
        box->button(QMessageBox::Ok)->click();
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

    void reportWidget(const QString &name, QWidget *widget)
    {
        const QString text = widget->property("text").toString();
        out << "widget\t" << name << '\t' << int(widget->isVisibleTo(&window)) << '\t' << oneLine(text) << '\n';
    }

    QtDownload &window;
    QLabel *status;
    QString closeWhen;
    QString lastStatus;
    QTimer boxPoll;
    QTextStream out;
};

} // namespace

int runUpdateWindow(int &argc, char **argv, const QString &serverBase, const QString &closeWhenStatusContains)
{
    QApplication app(argc, argv);
    applyStyleSheet(app);
    int result = 0;
    {
        QtDownload window;
        window.SetServerUrl(serverBase);
        window.show();
        WindowObserver observer(window, closeWhenStatusContains);
        result = app.exec();
        observer.reportFinalState();
        qApp->removeEventFilter(&observer);
    } // the window's destructor starts the self-replacement script, if written
    return result;
}
