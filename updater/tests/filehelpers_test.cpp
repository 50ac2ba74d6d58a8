// The window's folder copy and removal on real folders, and its version
// query slot.

#include "foldertree.h"
#include "qtdownload.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#ifndef VERSION_FIXTURES_DIR
#error "VERSION_FIXTURES_DIR must name the folder of the built fixture programs"
#endif

namespace {

// Equals the list treeOf returns for a root that does not exist, so an expected column can hold
// it. In the source and target columns it tells the test to skip makeTree. The text must stay the
// same as the literal in treeOf.
const QStringList Missing {QStringLiteral("<missing>")};

} // namespace

// Each row works in its own QTemporaryDir, so rows cannot see each other's files; the window is
// the one object they share.
class FileHelpersTest : public QObject
{
    Q_OBJECT

private:
    // Never shown and no event loop runs, so its update procedure never starts.
    QtDownload window;

private slots:
    void copyDirectoryFiles_data()
    {
        QTest::addColumn<QStringList>("source"); // Missing: no source folder
        QTest::addColumn<QStringList>("target"); // Missing: no target folder
        QTest::addColumn<QString>("targetPath"); // relative to the sandbox
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QString>("locked"); // target entry that cannot be removed
        QTest::addColumn<bool>("result");
        // Compared without sorting, so rows must be written in treeOf's order, where capitals come
        // before small letters: A.txt, C.txt, b.txt.
        QTest::addColumn<QStringList>("expected"); // the target afterwards

        const QStringList tree {"a.txt=1", "sub/", "sub/b.txt=2", "sub/deep/", "sub/deep/c.txt=3"};
        // Listed ignoring case: A.txt, b.txt, C.txt.
        const QStringList three {"A.txt=new", "C.txt=new", "b.txt=new"};

        QTest::newRow("copies a tree into a new folder") << tree << Missing << "target" << false << "" << true << tree;
        // The empty list stands for a target that exists with nothing in it; a target that was not
        // created would read as Missing.
        QTest::newRow("missing source still creates the target") << Missing << Missing << "target" << false << "" << true << QStringList();
        // Only the last folder of the path may be created: with absent/ missing the copy fails and
        // leaves nothing behind.
        QTest::newRow("target whose parent is missing") << tree << Missing << "absent/target" << true << "" << false << Missing;
        // The copy goes in the order A.txt, b.txt, C.txt. A.txt arrives, b.txt is already there
        // and ends the copy, so C.txt is absent from the result.
        QTest::newRow("no overwrite: stops at the first existing name")
            << three << QStringList {"b.txt=old"} << "target" << false << "" << false << QStringList {"A.txt=new", "b.txt=old"};
        QTest::newRow("overwrite replaces and keeps the rest") << three << QStringList {"b.txt=old", "keep.txt=k"} << "target" << true << ""
                                                               << true << QStringList {"A.txt=new", "C.txt=new", "b.txt=new", "keep.txt=k"};
        // The locked b.txt keeps its old text, and C.txt, which comes after it, is not copied even
        // though overwriting is on.
        QTest::newRow("overwrite: a file that cannot be removed stops the copy")
            << three << QStringList {"b.txt=old"} << "target" << true << "b.txt" << false << QStringList {"A.txt=new", "b.txt=old"};
        // Overwriting replaces files, not folders: a.txt is copied first, then x/ stands in the
        // way and keeps its content.
        QTest::newRow("folder in the target where the source has a file, overwrite")
            << QStringList {"a.txt=1", "x=file"} << QStringList {"x/", "x/inner.txt=i"} << "target" << true << "" << false
            << QStringList {"a.txt=1", "x/", "x/inner.txt=i"};
        QTest::newRow("folder in the target where the source has a file, no overwrite")
            << QStringList {"a.txt=1", "x=file"} << QStringList {"x/", "x/inner.txt=i"} << "target" << false << "" << false
            << QStringList {"a.txt=1", "x/", "x/inner.txt=i"};
        QTest::newRow("file in the target where the source has a folder")
            << QStringList {"x/", "x/inner.txt=i"} << QStringList {"x=file"} << "target" << true << "" << false << QStringList {"x=file"};
        // Covers the three cases of a merge at once: new.txt is added, old.txt exists only in the
        // target and stays, same.txt takes the source's text.
        QTest::newRow("merges into an existing folder")
            << QStringList {"sub/", "sub/new.txt=n", "sub/same.txt=new"} << QStringList {"sub/", "sub/old.txt=o", "sub/same.txt=old"}
            << "target" << true << "" << true << QStringList {"sub/", "sub/new.txt=n", "sub/old.txt=o", "sub/same.txt=new"};
        QTest::newRow("hidden entries are not copied") << QStringList {".hidden.txt=h", ".hiddendir/", ".hiddendir/x.txt=x", "shown.txt=s"}
                                                       << Missing << "target" << false << "" << true << QStringList {"shown.txt=s"};
    }

    void copyDirectoryFiles()
    {
        QFETCH(QStringList, source);
        QFETCH(QStringList, target);
        QFETCH(QString, targetPath);
        QFETCH(bool, cover);
        QFETCH(QString, locked);
        QFETCH(bool, result);
        QFETCH(QStringList, expected);

        QTemporaryDir sandbox;
        const QString sourceRoot = sandbox.filePath(QStringLiteral("source"));
        const QString targetRoot = sandbox.filePath(targetPath);
        if (source != Missing)
            makeTree(sourceRoot, source);
        if (target != Missing)
            makeTree(targetRoot, target);
        // Declared after the sandbox so that it is destroyed first: the file must be removable
        // again before QTemporaryDir deletes its folder. This also holds when a failed check
        // returns early.
        std::unique_ptr<UnremovableFile> lock;
        if (!locked.isEmpty()) {
            lock.reset(new UnremovableFile(QDir(targetRoot).filePath(locked)));
            if (!lock->isLocked())
                QSKIP("this file system cannot make a file unremovable");
        }

        QCOMPARE(window.copyDirectoryFiles(QDir(sourceRoot), QDir(targetRoot), cover), result);
        QCOMPARE(treeOf(targetRoot), expected);
        if (source != Missing)
            QCOMPARE(treeOf(sourceRoot), [&] {
                // Rows list the source in writing order, with folders before their content, while
                // treeOf sorts, so a sorted copy is compared. The check shows that copying leaves
                // the source as it was.
                QStringList s = source;
                s.sort();
                return s;
            }());
    }

    void DeleteDirectory_data()
    {
        QTest::addColumn<QStringList>("folder"); // sandbox/outer/folder
        QTest::addColumn<QString>("path"); // relative to the sandbox; "" stays empty
        QTest::addColumn<bool>("removeDirPath");
        QTest::addColumn<QString>("locked"); // entry of the folder that cannot be removed
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("expected"); // the sandbox afterwards

        const QStringList tree {"a.txt=1", "sub/", "sub/b.txt=2", "sub/deep/", "sub/deep/c.txt=3"};
        // The sandbox before the call, for rows that use tree. keep.txt lies beside outer/ and
        // shows that a removal climbing to the parents leaves the sandbox's own files alone.
        const QStringList full {"keep.txt=k", "outer/", "outer/folder/", "outer/folder/a.txt=1", "outer/folder/sub/",
            "outer/folder/sub/b.txt=2", "outer/folder/sub/deep/", "outer/folder/sub/deep/c.txt=3"};
        // What is left of full when the three files below outer/folder are gone and its folders
        // stay.
        const QStringList emptied {"keep.txt=k", "outer/", "outer/folder/", "outer/folder/sub/", "outer/folder/sub/deep/"};

        QTest::newRow("empty path") << tree << "" << true << "" << false << full;
        // A folder that is already absent counts as deleted, unlike the empty path above, which is
        // refused.
        QTest::newRow("missing folder") << tree << "outer/absent" << true << "" << true << full;
        QTest::newRow("empties the files, keeps every folder") << tree << "outer/folder" << false << "" << true << emptied;
        // Without removeDirPath the result does not report files left behind. The extra entry is
        // appended out of order, which is fine because the test sorts this list.
        QTest::newRow("a file that cannot be removed stays, still true")
            << tree << "outer/folder" << false << "sub/b.txt" << true << QStringList(emptied) + QStringList {"outer/folder/sub/b.txt=2"};
        // outer/ goes too, as nothing else is in it.
        QTest::newRow("removes a flat folder and its emptied parent")
            << QStringList {"a.txt=1", "b.txt=2"} << "outer/folder" << true << "" << true << QStringList {"keep.txt=k"};
        QTest::newRow("removes a tree and its emptied parent")
            << tree << "outer/folder" << true << "" << true << QStringList {"keep.txt=k"};
        // a.txt is deleted but .hidden is not, so neither the folder nor outer/ is empty and the
        // call reports false.
        QTest::newRow("a hidden file keeps the folder") << QStringList {".hidden=h", "a.txt=1"} << "outer/folder" << true << "" << false
                                                        << QStringList {"keep.txt=k", "outer/", "outer/folder/", "outer/folder/.hidden=h"};
        // The failure does not end the work: a.txt and sub/deep/ are still removed, and only the
        // path down to the locked file remains.
        QTest::newRow("a file that cannot be removed keeps the folder")
            << tree << "outer/folder" << true << "sub/b.txt" << false
            << QStringList {"keep.txt=k", "outer/", "outer/folder/", "outer/folder/sub/", "outer/folder/sub/b.txt=2"};
        // The link lies in outer/folder, so ../../elsewhere leads to elsewhere/ directly below the
        // sandbox. precious.txt must survive; following the link would delete it.
        QTest::newRow("a link to another folder is removed, not followed")
            << QStringList {"a.txt=1", "link@../../elsewhere"} << "outer/folder" << true << "" << true
            << QStringList {"elsewhere/", "elsewhere/precious.txt=p", "keep.txt=k"};
    }

    void DeleteDirectory()
    {
        QFETCH(QStringList, folder);
        QFETCH(QString, path);
        QFETCH(bool, removeDirPath);
        QFETCH(QString, locked);
        QFETCH(bool, result);
        QFETCH(QStringList, expected);

        QTemporaryDir sandbox;
        makeTree(sandbox.path(), {"keep.txt=k"});
        // The link's target is made only for the row that has the link, otherwise elsewhere/ would
        // turn up in the other rows' results.
        if (folder.contains(QStringLiteral("link@../../elsewhere")))
            makeTree(sandbox.filePath(QStringLiteral("elsewhere")), {"precious.txt=p"});
        const QString folderRoot = sandbox.filePath(QStringLiteral("outer/folder"));
        makeTree(folderRoot, folder);
        // As in the copy test, the lock must be destroyed before the sandbox, so keep it declared
        // after it.
        std::unique_ptr<UnremovableFile> lock;
        if (!locked.isEmpty()) {
            lock.reset(new UnremovableFile(QDir(folderRoot).filePath(locked)));
            if (!lock->isLocked())
                QSKIP("this file system cannot make a file unremovable");
        }

        // filePath of an empty name would give the sandbox folder itself, and the row would then
        // delete the sandbox instead of testing an empty path.
        const QString argument = path.isEmpty() ? QString() : sandbox.filePath(path);
        QCOMPARE(window.DeleteDirectory(argument, removeDirPath), result);
        // Lets rows list their entries in any order; treeOf's result is already sorted.
        expected.sort();
        QCOMPARE(treeOf(sandbox.path()), expected);
    }

    // A program without the wanted block and a program that does not exist both give an empty
    // version, so a caller cannot tell them apart.
    void GetFileVertionReadsTheProgramFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with the 080404b0 block") << "chinese.exe"
                                                 << "2.2.9";
        QTest::newRow("with only another block") << "english-only.exe"
                                                 << "";
        QTest::newRow("missing") << "missing.exe"
                                 << "";
    }

    // The direct connection runs the slot within the call, which is what makes its return value
    // available here. The name is resolved at run time, so renaming the slot or changing its
    // parameter type fails the QVERIFY, not the build.
    void GetFileVertionReadsTheProgramFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        // Starts with a text that no row expects, so the rows expecting an empty version cannot
        // pass unless the slot really returned one.
        QString version = QStringLiteral("not called");
        // A private slot: reached by name, as the meta-object offers it.
        QVERIFY(QMetaObject::invokeMethod(&window, "GetFileVertion", Qt::DirectConnection, Q_RETURN_ARG(QString, version),
            Q_ARG(QString, QDir(VERSION_FIXTURES_DIR).filePath(file))));
        QCOMPARE(version, expected);
    }
};

// Creates the application object before the test object, which the window member needs. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(FileHelpersTest)
#include "filehelpers_test.moc"
