// The updater window: its slots, its form checked through the widgets, its
// fixed size, the compiled-in style sheet and pictures, and its life from
// construction to the hand-over to the self-replacement script.

#include "debuglog.h"
#include "messageboxes.h"
#include "qtdownload.h"
#include "selfreplacescript.h"
#include "startup.h"
#include "statusline.h"
#include "ui_qtdownload.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The expected style sheet, one entry per line without its line break. styleSheetResourceBytes()
// joins the entries with CR LF and compares them byte for byte, so a change to the sheet has to be
// repeated here and in the size checked there.
const QStringList StyleSheetLines = {
    "QPalette{background:#ffffff;}",
    "",
    "QWidget#widgetTop{",
    "color:#ffffff;",
    "background-color: rgb(0,162,233);",
    "}",
    "QToolButton#toolButtonPic{",
    "background-color: rgb(0,162,233);",
    "}",
    ".QToolButton{",
    "color:#ffffff;",
    "background-color: rgb(12, 93, 221);",
    "border-radius:5px;",
    "}",
    "",
    ".QToolButton:hover{",
    "color:#ffffff;",
    "background-color: rgb(12, 93, 221);",
    "border-radius:5px;",
    "}",
    "",
    ".QPushButton#pushButtonStart{",
    "border-style:none;",
    "border:0px solid #ffffff;",
    "color:#ffffff;",
    "background-color: rgb(67, 152, 84);",
    "padding:0px;",
    "min-width:70px;",
    "min-height:40px;",
    "border-radius:5px;",
    "}",
    "",
    ".QPushButton#pushButtonStart:hover{",
    "background-color: rgb(85, 181, 105);",
    "}",
    "",
    ".QPushButton#pushButtonStart:pressed{",
    "background:qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,stop:0 #EEEEEE,stop:1 #E5E5E5);",
    "}",
    "",
    ".QPushButton#pushButtonStart:disabled{",
    "color:#838383;",
    "background:#F6F6F6;",
    "}",
};

// Gives an empty array both for a file that cannot be opened and for an empty one; tests that need
// the difference check QFile::exists() first.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts the font's attributes into one text, so that a failed comparison shows them together.
// family() is the requested family, not the one found, so the result does not depend on the fonts
// installed.
QString fontText(const QFont &font)
{
    return QStringLiteral("%1 %2pt weight %3 bold %4").arg(font.family()).arg(font.pointSize()).arg(font.weight()).arg(font.bold());
}

// Runs each case in a private working folder, as the updater runs in the
// application folder.
class WorkingFolder
{
public:
    // The old folder is stored by the initialiser, before the body changes to the new one.
    WorkingFolder() : previous(QDir::currentPath()) { QDir::setCurrent(folder.path()); }
    // Runs before the folder member is destroyed, so the temporary folder is no longer the current
    // one when it is removed.
    ~WorkingFolder() { QDir::setCurrent(previous); }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

    QString path(const QString &name) const { return folder.filePath(name); }

private:
    QTemporaryDir folder;
    QString previous;
};

// Returns nothing because QVERIFY needs a void function. A failure here leaves only this helper;
// the calling test goes on, though it is already marked as failed. The file is closed on return,
// so a script is complete before anything can start it.
void writeExecutable(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

// Lets QMargins travel through the test table of layoutSpacingAndMargins_data(), whose values are
// held as QVariant. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QMargins)

class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the cases in this order. Those that change the application's style sheet or
    // palette set it back at their end, since the one QApplication serves them all.
    void slotsInOrder();
    void widgetTree_data();
    void widgetTree();
    void layoutSpacingAndMargins_data();
    void layoutSpacingAndMargins();
    void widgetProperties();
    void fixedSizeAndVisibility();
    void styleSheetResourceBytes();
    void pictures_data();
    void pictures();
    void styleAndPaletteApplied();
    void leftoverScriptDeletedAndNotStarted();
    void scriptWrittenDuringRunStartedAtDestruction();
    void startButtonStartsMainProgramAndCloses();
    void closeLogsAndClosesWindow();
    void progressOfLargeFilesFitsTheBar_data();
    void progressOfLargeFilesFitsTheBar();
    void statusLineChangesAtMostOncePerInterval();
    void screenshot();

    void init();
    void cleanup();

private:
    // The update procedure runs whenever a test spins the event loop; with no
    // server it shows its error box, which is dismissed here.
    MessageBoxWatcher boxes;
    // Owned here and replaced for every case and every table row, so a reference from window()
    // must not be kept beyond cleanup().
    std::unique_ptr<QtDownload> fresh;
    QtDownload &window() { return *fresh; }
};

// Every case starts from a newly constructed window(). Its widgets are reached
// through the window's children by their object names.
void WindowTest::init()
{
    fresh.reset(new QtDownload);
}

void WindowTest::cleanup()
{
    // Destroying the window here keeps the effects of its destructor, such as starting a script,
    // within the case that caused them.
    fresh.reset();
}

void WindowTest::slotsInOrder()
{
    // Lists the methods QtDownload itself declares by starting at methodOffset(), which skips
    // those inherited from QWidget. The whole list is compared, so adding, removing, renaming or
    // reordering a slot fails the test.
    const QMetaObject *meta = window().metaObject();
    QCOMPARE(meta->className(), "QtDownload");
    QCOMPARE(meta->superClass(), &QWidget::staticMetaObject);
    QStringList found;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const char *access = method.access() == QMetaMethod::Public ? "public"
            : method.access() == QMetaMethod::Private               ? "private"
                                                                    : "protected";
        const char *kind = method.methodType() == QMetaMethod::Slot ? "slot" : "not a slot";
        // typeName() is the return type, so a changed result type shows up as well.
        found << QStringLiteral("%1 %2 %3 %4").arg(kind, access, method.typeName(), method.methodSignature());
    }
    QCOMPARE(found,
        QStringList({
            "slot public void StartDownloadConfig()",
            "slot public QByteArray NetworkDownload(QUrl)",
            // The meta-object keeps signatures in normalised form: qint64 is qlonglong.
            "slot public void DownloadProgress(qlonglong,qlonglong)",
            "slot public void DownloadError(QNetworkReply::NetworkError)",
            "slot public void slotReadyRead()",
            "slot public void handleTimeOut()",
            "slot public bool copyDirectoryFiles(QDir,QDir,bool)",
            "slot public bool DeleteDirectory(QString,bool)",
            "slot private void on_pushButtonStart_clicked()",
            "slot private QString GetFileVertion(QString)",
        }));
    // Connections made by signature find them.
    QVERIFY(meta->indexOfSlot(QMetaObject::normalizedSignature("DownloadProgress(qint64, qint64)")) >= 0);
    // Normalising drops the const reference: "const QUrl &" becomes "QUrl", the form listed above.
    QVERIFY(meta->indexOfSlot(QMetaObject::normalizedSignature("NetworkDownload(const QUrl &)")) >= 0);
    QVERIFY(meta->indexOfSlot("DownloadError(QNetworkReply::NetworkError)") >= 0);
}

// Describes the form as a tree, one row per layout or widget. widgetTree() finds each object by
// name and checks its exact class, its parent widget and its place in the containing layout.
void WindowTest::widgetTree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("container"); // the layout holding it, or the window for the top layout
    QTest::addColumn<int>("position"); // its place in that layout
    QTest::addColumn<QString>("parentWidget");

    // Position -1 marks a layout set directly on a widget; the container is then that widget and
    // not another layout.
    QTest::newRow("verticalLayout_3") << "verticalLayout_3"
                                      << "QVBoxLayout"
                                      << "QtDownload" << -1 << "QtDownload";
    QTest::newRow("widgetTop") << "widgetTop"
                               << "QWidget"
                               << "verticalLayout_3" << 0 << "QtDownload";
    QTest::newRow("verticalLayout") << "verticalLayout"
                                    << "QVBoxLayout"
                                    << "widgetTop" << -1 << "widgetTop";
    QTest::newRow("horizontalLayout_2") << "horizontalLayout_2"
                                        << "QHBoxLayout"
                                        << "verticalLayout" << 0 << "widgetTop";
    QTest::newRow("toolButtonPic") << "toolButtonPic"
                                   << "QToolButton"
                                   << "horizontalLayout_2" << 0 << "widgetTop";
    QTest::newRow("widgetDown") << "widgetDown"
                                << "QWidget"
                                << "verticalLayout_3" << 1 << "QtDownload";
    QTest::newRow("verticalLayout_2") << "verticalLayout_2"
                                      << "QVBoxLayout"
                                      << "widgetDown" << -1 << "widgetDown";
    QTest::newRow("labelStateTitle") << "labelStateTitle"
                                     << "QLabel"
                                     << "verticalLayout_2" << 0 << "widgetDown";
    QTest::newRow("treeWidget") << "treeWidget"
                                << "QTreeWidget"
                                << "verticalLayout_2" << 1 << "widgetDown";
    QTest::newRow("horizontalLayout_3") << "horizontalLayout_3"
                                        << "QHBoxLayout"
                                        << "verticalLayout_2" << 2 << "widgetDown";
    QTest::newRow("progressBar") << "progressBar"
                                 << "QProgressBar"
                                 << "horizontalLayout_3" << 0 << "widgetDown";
    QTest::newRow("horizontalLayout") << "horizontalLayout"
                                      << "QHBoxLayout"
                                      << "verticalLayout_2" << 3 << "widgetDown";
    QTest::newRow("pushButtonStart") << "pushButtonStart"
                                     << "QPushButton"
                                     << "horizontalLayout" << 0 << "widgetDown";
}

void WindowTest::widgetTree()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, container);
    QFETCH(int, position);
    QFETCH(QString, parentWidget);

    QCOMPARE(window().objectName(), QStringLiteral("QtDownload"));
    // The search is recursive and typed as QObject, so it finds layouts as well as widgets.
    QObject *object = window().findChild<QObject *>(name);
    QVERIFY(object);
    // The name comes from the object's own meta-object, so a subclass would not pass for its base
    // class.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);

    if (auto *layout = qobject_cast<QLayout *>(object)) {
        // For a nested layout parentWidget() climbs to the widget that the outermost layout
        // manages: horizontalLayout_2 lies in verticalLayout but answers widgetTop.
        QCOMPARE(layout->parentWidget()->objectName(), parentWidget);
        if (position < 0) {
            // The top layout of a widget.
            QCOMPARE(layout->parentWidget()->layout(), layout);
            QCOMPARE(layout->parentWidget()->objectName(), container);
            return;
        }
        auto *outer = window().findChild<QBoxLayout *>(container);
        QVERIFY(outer);
        QCOMPARE(outer->itemAt(position)->layout(), layout);
        // Stretch 0 and no alignment mean that the item fills its cell and claims no extra share
        // of the space.
        QCOMPARE(outer->stretch(position), 0);
        QCOMPARE(int(outer->itemAt(position)->alignment()), 0);
        return;
    }
    auto *widget = qobject_cast<QWidget *>(object);
    // A widget's parent is the widget that carries the layout, never the layout itself, so parent
    // and container are checked separately.
    QCOMPARE(widget->parentWidget()->objectName(), parentWidget);
    auto *outer = window().findChild<QBoxLayout *>(container);
    QVERIFY(outer);
    // indexOf() gives -1 for a widget that is not directly in this layout, so a wrong container
    // fails here too.
    QCOMPARE(outer->indexOf(widget), position);
    QCOMPARE(outer->stretch(position), 0);
    QCOMPARE(int(outer->itemAt(position)->alignment()), 0);
}

void WindowTest::layoutSpacingAndMargins_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QMargins>("margins"); // left, top, right, bottom
    // Margins given in the form are compared with fixed numbers.
    const QMargins outer(0, 0, 0, 0);
    const QMargins inner(11, 11, 11, 11);
    // Nested layouts without margins of their own take the layout default.
    const QMargins byDefault = QHBoxLayout().contentsMargins();
    QTest::newRow("verticalLayout_3") << "verticalLayout_3" << outer;
    QTest::newRow("verticalLayout") << "verticalLayout" << inner;
    QTest::newRow("horizontalLayout_2") << "horizontalLayout_2" << byDefault;
    QTest::newRow("verticalLayout_2") << "verticalLayout_2" << inner;
    QTest::newRow("horizontalLayout_3") << "horizontalLayout_3" << byDefault;
    // Nested like the two layouts with default margins, but checked against an explicit zero.
    QTest::newRow("horizontalLayout") << "horizontalLayout" << outer;
}

void WindowTest::layoutSpacingAndMargins()
{
    QFETCH(QString, name);
    QFETCH(QMargins, margins);
    auto *layout = window().findChild<QLayout *>(name);
    QVERIFY(layout);
    QCOMPARE(layout->spacing(), 6);
    QCOMPARE(layout->contentsMargins(), margins);
}

// Checks the values the constructor leaves behind. Nothing here spins the event loop, so the
// update procedure has not yet changed the status text, the list or the progress bar.
void WindowTest::widgetProperties()
{
    auto *banner = window().findChild<QToolButton *>("toolButtonPic");
    // Disabled, the banner button shows its icon and text but takes no clicks.
    QVERIFY(!banner->isEnabled());
    QVERIFY(!banner->hasMouseTracking());
    QCOMPARE(fontText(banner->font()), QStringLiteral("微软雅黑 18pt weight 50 bold 0"));
    QCOMPARE(banner->iconSize(), QSize(250, 250));
    QVERIFY(!banner->icon().isNull());
    QCOMPARE(banner->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(banner->text(), QStringLiteral("Tavro软件正在更新，请稍候..."));

    auto *status = window().findChild<QLabel *>("labelStateTitle");
    QCOMPARE(fontText(status->font()), QStringLiteral("微软雅黑 10pt weight 50 bold 0"));
    QCOMPARE(status->text(), QStringLiteral("状态：正在解析配置文件..."));

    auto *tree = window().findChild<QTreeWidget *>("treeWidget");
    QCOMPARE(tree->columnCount(), 3);
    QCOMPARE(tree->header()->defaultSectionSize(), 200);
    const QTreeWidgetItem *header = tree->headerItem();
    QCOMPARE(QStringList({header->text(0), header->text(1), header->text(2)}), QStringList({"文件", "大小(Byte)", "版本号"}));
    QCOMPARE(tree->topLevelItemCount(), 0);

    auto *progress = window().findChild<QProgressBar *>("progressBar");
    QCOMPARE(progress->value(), 0);
    QVERIFY(progress->isTextVisible());
    QVERIFY(!progress->invertedAppearance());
    QCOMPARE(progress->textDirection(), QProgressBar::TopToBottom);

    auto *start = window().findChild<QPushButton *>("pushButtonStart");
    QCOMPARE(start->minimumSize(), QSize(0, 40));
    // QWIDGETSIZE_MAX is Qt's value for no limit, so only the width is capped.
    QCOMPARE(start->maximumSize(), QSize(200, QWIDGETSIZE_MAX));
    QCOMPARE(fontText(start->font()), QStringLiteral("微软雅黑 14pt weight 50 bold 0"));
    QCOMPARE(start->text(), QStringLiteral("立即体验"));

    QVERIFY(!window().windowIcon().isNull());
    QCOMPARE(window().windowTitle(), QStringLiteral("Tavro更新程序"));
}

void WindowTest::fixedSizeAndVisibility()
{
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
    QCOMPARE(window().size(), QSize(650, 380));
    QCOMPARE(window().minimumSize(), QSize(650, 380));
    QCOMPARE(window().maximumSize(), QSize(650, 380));
    // resize() is clamped to the minimum and maximum size. As both are 650 x 380, the larger
    // request is cut by the maximum and the smaller one below raised by the minimum.
    window().resize(800, 600);
    QCOMPARE(window().size(), QSize(650, 380));
    window().resize(100, 100);
    QCOMPARE(window().size(), QSize(650, 380));

    // isVisible() is true only while all ancestors are shown too, so this has to run before
    // hide(). The list and the start button are the two widgets that start hidden.
    QStringList shown;
    for (const char *name : {"widgetTop", "toolButtonPic", "widgetDown", "labelStateTitle", "treeWidget", "progressBar", "pushButtonStart"})
        shown << QStringLiteral("%1 %2").arg(name).arg(window().findChild<QWidget *>(name)->isVisible());
    QCOMPARE(shown,
        QStringList(
            {"widgetTop 1", "toolButtonPic 1", "widgetDown 1", "labelStateTitle 1", "treeWidget 0", "progressBar 1", "pushButtonStart 0"}));
    window().hide();
}

void WindowTest::styleSheetResourceBytes()
{
    const QByteArray bytes = fileBytes(QStringLiteral(":/style"));
    // Checked before the content, so that converted line breaks show up as a plain difference in
    // size. Each line, the last included, ends in CR LF.
    QCOMPARE(bytes.size(), 865);
    QCOMPARE(bytes, (StyleSheetLines.join("\r\n") + "\r\n").toLatin1());
    // "QPalette{background:" takes 8 + 1 + 10 + 1 = 20 characters, so the seven from offset 20 are
    // the colour. The first line must keep this exact form; styleAndPaletteApplied() expects a
    // palette made from the same white.
    QCOMPARE(bytes.mid(20, 7), QByteArray("#ffffff"));
}

void WindowTest::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("window icon") << ":/down/更新箭头.png" << QSize(100, 100);
    QTest::newRow("banner emblem") << ":/down/白色250.png" << QSize(250, 250);
    QTest::newRow("number 15") << ":/down/15.png" << QSize(30, 30);
}

void WindowTest::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    // An image that cannot be loaded is null and has size 0 x 0, so this also proves that the
    // resource exists.
    QCOMPARE(image.size(), size);
    QVERIFY(image.hasAlphaChannel());
    // A PNG file starts with byte 0x89 and the letters PNG. The hex escape ends before "P", which
    // is no hex digit.
    QVERIFY(fileBytes(path).startsWith("\x89PNG"));
}

void WindowTest::styleAndPaletteApplied()
{
    // Palette and style sheet belong to the whole application, so the palette is kept here and put
    // back at the end for the cases that follow.
    const QPalette before = QApplication::palette();
    applyStyleSheet(*qApp);
    QCOMPARE(qApp->styleSheet().toLatin1(), fileBytes(":/style"));
    // This constructor derives the other roles from the one colour, which gives the expected
    // values without listing them.
    const QPalette fromWhite(QColor(0xff, 0xff, 0xff));
    const QPalette applied = QApplication::palette();
    // The roles derived from the one colour; highlight and link colours are
    // fixed ones that the style may replace.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (QPalette::ColorRole role :
            {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button, QPalette::ButtonText,
                QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow, QPalette::BrightText})
            QCOMPARE(applied.color(QPalette::ColorGroup(group), role), fromWhite.color(QPalette::ColorGroup(group), role));
    QCOMPARE(applied.color(QPalette::Window), QColor(0xff, 0xff, 0xff));
    qApp->setStyleSheet(QString());
    QApplication::setPalette(before);
}

// The script lives in the application folder (this test program's own),
// whatever the working folder; a started script leaves "started" beside it.
void WindowTest::leftoverScriptDeletedAndNotStarted()
{
    // Makes the working folder differ from the application folder, so that the test can tell which
    // of the two the window uses.
    WorkingFolder folder;
    const QDir app(QCoreApplication::applicationDirPath());
    // The application folder outlasts the test run, so a file from an earlier run could be taken
    // for a started script.
    QFile::remove(app.filePath("started"));
    writeExecutable(app.filePath(SelfReplaceScriptName), "touch started\n");
    writeExecutable(folder.path(SelfReplaceScriptName), "touch started\n");
    {
        // Hides the member of the same name. That window was built by init() before the scripts
        // were written, so a new one is needed to meet them in its constructor.
        QtDownload fresh;
        QVERIFY(!QFile::exists(app.filePath(SelfReplaceScriptName)));
        QVERIFY(QFile::exists(folder.path(SelfReplaceScriptName))); // not the application folder's
    }
    // A started script would run beside the test, so its absence means something only after it has
    // had time to act.
    QTest::qWait(300);
    QVERIFY(!QFile::exists(app.filePath("started")));
    QVERIFY(!QFile::exists(folder.path("started")));
}

void WindowTest::scriptWrittenDuringRunStartedAtDestruction()
{
    WorkingFolder folder;
    const QDir app(QCoreApplication::applicationDirPath());
    QFile::remove(app.filePath("started"));
    {
        // Has to exist before the script is written, because the constructor deletes a script it
        // finds.
        QtDownload run;
        // What the update procedure does when it has fetched a new updater.
#ifdef Q_OS_WIN
        writeExecutable(app.filePath(SelfReplaceScriptName), "echo %CD%> started\r\n");
#else
        // Records the folder the script runs in, which is compared with the application folder
        // below.
        writeExecutable(app.filePath(SelfReplaceScriptName), "echo \"$PWD\" > started\n");
#endif
        // Writing the script must not start it; only leaving this block, which destroys the
        // window, does.
        QVERIFY(!QFile::exists(app.filePath("started")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(app.filePath("started")), 10000);
    // The shell creates the file before echo fills it, so existence alone does not mean that the
    // text is there.
    QTRY_VERIFY(!fileBytes(app.filePath("started")).isEmpty());
    // The script runs in the application folder.
    QCOMPARE(QDir::fromNativeSeparators(QString::fromLocal8Bit(fileBytes(app.filePath("started"))).trimmed()), app.canonicalPath());
    QFile::remove(app.filePath("started"));
    // cleanup() still destroys the window made by init(), and a script left here could be started
    // a second time.
    QFile::remove(app.filePath(SelfReplaceScriptName));
}

void WindowTest::startButtonStartsMainProgramAndCloses()
{
    WorkingFolder folder;
    writeExecutable(folder.path("repair.exe"), "#!/bin/sh\necho \"$#\" > started\n");
    QtDownload run;
    run.show();
    QVERIFY(QTest::qWaitForWindowExposed(&run));
    // Created before the click, so that the line logged during closing is captured.
    DebugLog log;
    // click() needs the button to be enabled, not visible, so it works although the button starts
    // hidden. The slot runs within the call, and the window is already closed on the next line.
    run.findChild<QPushButton *>("pushButtonStart")->click();
    QVERIFY(!run.isVisible());
    QVERIFY(log.lines().contains("close QtDownload"));
    // The program runs on its own after the window has closed, so its output is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.path("started")), 10000);
    QTRY_VERIFY(!fileBytes(folder.path("started")).isEmpty());
    QCOMPARE(fileBytes(folder.path("started")).trimmed(), QByteArray("0")); // no arguments
}

// QProgressBar counts in int, so a total above INT_MAX (2147483647) has to be scaled down.
// Received and total are divided by the same power of two, the smallest that makes the total fit.
void WindowTest::progressOfLargeFilesFitsTheBar_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    const qint64 gib = 1024LL * 1024 * 1024;
    QTest::newRow("small file, in bytes") << qint64(300) << qint64(1000) << 1000 << 300;
    // The last total that still fits, so it is shown unscaled.
    QTest::newRow("largest size in bytes") << qint64(7) << qint64(INT_MAX) << INT_MAX << 7;
    // 2 GiB is 2147483648, one more than INT_MAX. One halving gives a maximum of 1073741824 and a
    // value of 536870912.
    QTest::newRow("2 GiB, in 2-byte units") << gib << 2 * gib << int(gib) << int(gib / 2);
    // 5 GiB is 5368709120; halved once it is 2684354560, still too large, and halved again
    // 1342177280, which fits.
    QTest::newRow("5 GiB, in 4-byte units") << 5 * gib << 5 * gib << int(5 * gib / 4) << int(5 * gib / 4);
    // A total of -1 means that the size is unknown. The maximum stays at 100, the default of
    // QProgressBar, and the value is set unscaled.
    QTest::newRow("total unknown keeps the maximum") << qint64(40) << qint64(-1) << 100 << 40;
}

void WindowTest::progressOfLargeFilesFitsTheBar()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, maximum);
    QFETCH(int, value);
    auto *bar = window().findChild<QProgressBar *>("progressBar");
    // Calls the slot by name through the meta-object, which returns false if no slot takes these
    // argument types. On the same thread the call is direct, so the bar has changed when it
    // returns.
    QVERIFY(QMetaObject::invokeMethod(&window(), "DownloadProgress", Q_ARG(qint64, received), Q_ARG(qint64, total)));
    QCOMPARE(bar->maximum(), maximum);
    QCOMPARE(bar->value(), value);
}

// Files that follow each other within the interval show only the last of
// them, once the interval is over; a text that stays shows at once; a final
// text is never overwritten by one still waiting.
void WindowTest::statusLineChangesAtMostOncePerInterval()
{
    const int interval = 1000; // long enough that a loaded machine stays within it
    // Declared before the StatusLine that writes to it, so it is destroyed after it.
    QLabel label(QStringLiteral("initial"));
    StatusLine status(label, interval);

    status.showSoon(QStringLiteral("1 of 3"));
    QCOMPARE(label.text(), QStringLiteral("1 of 3"));
    status.showSoon(QStringLiteral("2 of 3"));
    // Replaces "2 of 3", which is still waiting and so is never shown.
    status.showSoon(QStringLiteral("3 of 3"));
    QCOMPARE(label.text(), QStringLiteral("1 of 3"));
    // Spins the event loop, without which no timer could fire; three intervals leave room for a
    // slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(label.text(), QStringLiteral("3 of 3"), 3 * interval);

    // Lets a full interval pass since "3 of 3", so that the next text need not wait.
    QTest::qWait(interval);
    status.showSoon(QStringLiteral("after a pause"));
    QCOMPARE(label.text(), QStringLiteral("after a pause"));

    // Comes within the interval of "after a pause" and is held back; show() then has to drop it as
    // well as set its own text.
    status.showSoon(QStringLiteral("waiting"));
    status.show(QStringLiteral("done"));
    QCOMPARE(label.text(), QStringLiteral("done"));
    // Long enough for the held-back text to have appeared if it were still waiting.
    QTest::qWait(2 * interval);
    QCOMPARE(label.text(), QStringLiteral("done"));
}

void WindowTest::closeLogsAndClosesWindow()
{
    // A new, empty working folder, so there is no "repair.exe" to start.
    WorkingFolder folder;
    QStringList lines;
    {
        QtDownload run;
        run.show();
        QVERIFY(QTest::qWaitForWindowExposed(&run));
        DebugLog log;
        // Without "repair.exe" the start button still closes the window().
        run.findChild<QPushButton *>("pushButtonStart")->click();
        QVERIFY(!run.isVisible());
        // Copied out because the log and the window both end with this block.
        lines = log.lines();
    }
    // The window's own lines (the platform may add its own about the window).
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^\\S+ QtDownload$"))), QStringList({"close QtDownload"}));
}

void WindowTest::screenshot()
{
    // Taken before the event loop runs, so the window shows its first state.
    applyStyleSheet(*qApp);
    // A window of its own, built after the style sheet is set; the one from init() was built
    // before.
    QtDownload shown;
    shown.show();
    // grab() draws the window itself, so the event loop need not run first.
    const QImage image = shown.grab().toImage();
    // The image is measured in device pixels: at a ratio of 2 it is 1300 x 760.
    QCOMPARE(image.size(), QSize(650, 380) * image.devicePixelRatio());
    // The banner is the style sheet's blue.
    QCOMPARE(image.pixelColor(5, 5), QColor(0, 162, 233));
    // save() does not create folders, so the target folder is made first.
    QDir().mkpath(UPDATER_ARTIFACTS);
    QVERIFY(image.save(QStringLiteral(UPDATER_ARTIFACTS "/window-offscreen.png")));
    qApp->setStyleSheet(QString());
}

// Creates the QApplication that widgets need before the first case runs.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
