// The portable product-version reader against program files built with the
// MinGW resource compiler, against damaged copies of them, and (when the
// Windows results are given) against the Windows version-information
// functions run under Wine on the same files.

#include "programversion.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

#ifndef VERSION_FIXTURES_DIR
#error "VERSION_FIXTURES_DIR must name the folder of the built fixture programs"
#endif

namespace {

QString fixturePath(const QString &name)
{
    return QDir(QStringLiteral(VERSION_FIXTURES_DIR)).filePath(name);
}

// An unreadable fixture gives empty bytes, so callers check for that before they use them.
QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the lowest byte first, whatever the host's byte order: 0x1234 with size 2 gives 0x34,
// 0x12. The offset and the bytes after it must lie inside the array.
void putLittleEndian(QByteArray &bytes, int offset, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = char(value >> (8 * i));
}

void putU16(QByteArray &bytes, int offset, quint16 value)
{
    putLittleEndian(bytes, offset, value, 2);
}

void putU32(QByteArray &bytes, int offset, quint32 value)
{
    putLittleEndian(bytes, offset, value, 4);
}

// Offset of the first block whose key is the given text.
int blockOffset(const QByteArray &bytes, const QString &key)
{
    // Version resources hold their keys as UTF-16, two bytes a character. The terminating NUL is
    // not part of the search, so a longer key that starts with this text would match too.
    const QByteArray utf16(reinterpret_cast<const char *>(key.utf16()), key.size() * 2);
    const int keyAt = bytes.indexOf(utf16);
    // Three 16-bit fields stand before a block's key: the block's length, the value's length and
    // the type. The block therefore starts six bytes before the key, and the patches below write
    // its length at +0 and the value's length at +2.
    return keyAt < 0 ? -1 : keyAt - 6;
}

} // namespace

using Patch = std::function<void(QByteArray &)>;
// Lets a test table carry a function as a column, which QFETCH then takes out by its type.
Q_DECLARE_METATYPE(Patch)

class ProgramVersionTest : public QObject
{
    Q_OBJECT

private slots:
    void readsOnlyTheChineseUtf16Table_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("080404b0 block") << "chinese.exe"
                                        << "2.2.9";
        // The reader must go on past a block of another language instead of giving up at the first
        // one.
        QTest::newRow("080404b0 after another block") << "english-then-chinese.exe"
                                                      << "3.1.4";
        QTest::newRow("only another language block") << "english-only.exe"
                                                     << "";
        QTest::newRow("block without ProductVersion") << "chinese-without-productversion.exe"
                                                      << "";
        // An empty value and a missing one look the same to the caller: both give an empty string.
        QTest::newRow("empty ProductVersion") << "empty-productversion.exe"
                                              << "";
        // The value is free text; the reader must not cut it down to its digits and dots.
        QTest::newRow("Chinese text kept as stored") << "chinese-text.exe" << QStringLiteral("2.3 测试版");
        QTest::newRow("keys compared ignoring case") << "uppercase-keys.exe"
                                                     << "5.0";
        QTest::newRow("program without version resource") << "none.exe"
                                                          << "";
        QTest::newRow("not a program") << "notaprogram.txt"
                                       << "";
        QTest::newRow("missing file") << "missing.exe"
                                      << "";
        QTest::newRow("folder") << "."
                                << "";
    }

    void readsOnlyTheChineseUtf16Table()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        // QCOMPARE treats a null and an empty QString as equal, so the rows expecting "" accept
        // either.
        QCOMPARE(readProductVersion(fixturePath(file)), expected);
    }

    void namedPipeIsNotOpened()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("pipe.exe"));
        // With no process writing to this pipe, a reader that opened it would hang the test here
        // instead of failing it.
        QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        // Opening a pipe without a writer would block for ever.
        QCOMPARE(readProductVersion(pipe), QString());
    }

    void damagedProgramsGiveTheirVersionOrNothing_data()
    {
        QTest::addColumn<Patch>("patch");
        QTest::addColumn<QString>("expected");
        // These helpers search the bytes at the time a patch runs, so each patch finds its offsets
        // in the fixture as built. The 32-bit value at 0x3C of a program file is the offset of its
        // PE header.
        const auto stringBlock = [](QByteArray &b) { return blockOffset(b, QStringLiteral("ProductVersion")); };
        const auto tableBlock = [](QByteArray &b) { return blockOffset(b, QStringLiteral("080404b0")); };
        const auto peHeader = [](QByteArray &b) { return qFromLittleEndian<quint32>(b.constData() + 0x3C); };

        QTest::newRow("unchanged") << Patch([](QByteArray &) {}) << "2.2.9";
        QTest::newRow("empty file") << Patch([](QByteArray &b) { b.clear(); }) << "";
        QTest::newRow("two bytes") << Patch([](QByteArray &b) { b.truncate(2); }) << "";
        // The block's fields take 6 bytes, the 14 characters of the key 28 and its NUL 2, together
        // 36: the file ends right behind the key.
        QTest::newRow("cut in the middle of the version text") << Patch([=](QByteArray &b) { b.truncate(stringBlock(b) + 36); }) << "";
        // Read as a signed number this offset is -16, and adding 16 or more to it in 32 bits wraps
        // round to a small one, so a careless bounds check would let it through.
        QTest::newRow("header offset far past the end") << Patch([](QByteArray &b) { putU32(b, 0x3C, 0xFFFFFFF0u); }) << "";
        QTest::newRow("header offset at the last byte") << Patch([](QByteArray &b) { putU32(b, 0x3C, quint32(b.size() - 1)); }) << "";
        // The section count is 6 bytes into the PE header, after the 4-byte signature and the
        // 2-byte machine type.
        QTest::newRow("65535 sections") << Patch([=](QByteArray &b) { putU16(b, int(peHeader(b)) + 6, 0xFFFF); }) << "";
        QTest::newRow("no sections") << Patch([=](QByteArray &b) { putU16(b, int(peHeader(b)) + 6, 0); }) << "";
        // The section table starts behind the optional header, so this size, 20 bytes into the PE
        // header, moves the table far from its real place.
        QTest::newRow("optional header size 65535") << Patch([=](QByteArray &b) { putU16(b, int(peHeader(b)) + 20, 0xFFFF); }) << "";
        // A walk that steps from block to block by their lengths would stand still on a length of
        // zero.
        QTest::newRow("string block of length zero") << Patch([=](QByteArray &b) { putU16(b, stringBlock(b), 0); }) << "";
        // Too long a block or value length does not lose the version: the text is still there and
        // ends at its NUL.
        QTest::newRow("string block longer than everything") << Patch([=](QByteArray &b) { putU16(b, stringBlock(b), 0xFFFF); }) << "2.2.9";
        QTest::newRow("value length 65535") << Patch([=](QByteArray &b) { putU16(b, stringBlock(b) + 2, 0xFFFF); }) << "2.2.9";
        // The value's length counts UTF-16 characters, not bytes, so 3 leaves "2.2" of "2.2.9".
        QTest::newRow("value length shorter than the text") << Patch([=](QByteArray &b) { putU16(b, stringBlock(b) + 2, 3); }) << "2.2";
        // Six bytes hold just the three fields, with no room for a key.
        QTest::newRow("table block too short for any child") << Patch([=](QByteArray &b) { putU16(b, tableBlock(b), 6); }) << "";
        // The fields take 6 bytes and the 8 characters of "080404b0" take 16. A length of 22 ends
        // the block right before the key's NUL.
        QTest::newRow("table key without NUL") << Patch([=](QByteArray &b) { putU16(b, tableBlock(b), 22); }) << "";
    }

    void damagedProgramsGiveTheirVersionOrNothing()
    {
        QFETCH(Patch, patch);
        QFETCH(QString, expected);
        QByteArray bytes = fixtureBytes(QStringLiteral("chinese.exe"));
        // Most rows expect an empty string and could pass for the wrong reason if the fixture were
        // missing.
        QVERIFY(!bytes.isEmpty());
        patch(bytes);
        QCOMPARE(productVersionFromImage(bytes), expected);
    }

    // Every prefix, every byte set to boundary values, every aligned 32-bit
    // word set to huge values, then random multi-byte damage: none of them
    // may crash or hang the reader (built with the address and undefined
    // behaviour sanitizers), and each gives a string no longer than the file.
    void mutatedProgramsNeitherCrashNorHang()
    {
        const QByteArray original = fixtureBytes(QStringLiteral("chinese.exe"));
        QVERIFY(!original.isEmpty());
        int tried = 0;
        int withVersion = 0;
        const auto attempt = [&](const QByteArray &bytes) {
            const QString version = productVersionFromImage(bytes);
            // Each character of the version takes two bytes in the file, so a longer result would
            // have been read from outside it.
            QVERIFY(version.size() * 2 <= bytes.size());
            ++tried;
            if (version == QLatin1String("2.2.9"))
                ++withVersion;
        };

        for (int length = 0; length < original.size(); ++length)
            attempt(original.left(length));
        for (int at = 0; at < original.size(); ++at) {
            for (const char value : {'\x00', '\x01', '\x7F', '\x80', '\xFF'}) {
                // Setting a byte to the value it already has would only try the unchanged program
                // again.
                if (original[at] == value)
                    continue;
                QByteArray bytes = original;
                bytes[at] = value;
                attempt(bytes);
            }
        }
        // Steps of two bytes make the words overlap, so each one covers two neighbouring 16-bit
        // fields as well. The bound keeps all four bytes inside the file.
        for (int at = 0; at + 4 <= original.size(); at += 2) {
            for (const quint32 value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x80000010u, 0x10u}) {
                QByteArray bytes = original;
                putU32(bytes, at, value);
                attempt(bytes);
            }
        }
        // The fixed seed gives the same damage on each run, so a failure can be repeated.
        QRandomGenerator random(20261215);
        for (int round = 0; round < 30000; ++round) {
            QByteArray bytes = original;
            // One to eight bytes, as bounded() leaves out its upper limit. Positions may repeat.
            const int changes = 1 + random.bounded(8);
            for (int i = 0; i < changes; ++i)
                bytes[random.bounded(bytes.size())] = char(random.bounded(256));
            // About one input in four is also cut, to anything from nothing to one byte less than
            // the whole.
            if (random.bounded(4) == 0)
                bytes.truncate(random.bounded(bytes.size()));
            attempt(bytes);
        }

        qInfo("mutation run: %d inputs tried, %d still gave the version", tried, withVersion);
        // If no input gave the version, the reader would have turned all of them away early and
        // the run would have tested little of it.
        QVERIFY(withVersion > 0);
    }

    // Run by windowsversions.sh with the results of the Windows functions.
    void sameAsWindowsFunctions()
    {
        const QString resultsFile = qEnvironmentVariable("WINDOWS_VERSIONS_FILE");
        if (resultsFile.isEmpty())
            QSKIP("no Windows results given (windowsversions.sh runs this under Wine)");
        QFile results(resultsFile);
        QVERIFY(results.open(QIODevice::ReadOnly));
        int compared = 0;
        for (const QByteArray &line : results.readAll().split('\n')) {
            // The newline at the end of the results leaves an empty last piece after the split.
            if (line.isEmpty())
                continue;
            const QList<QByteArray> fields = line.split('\t');
            // Each line is a file name, a tab and the version. A file without a version still
            // needs its tab, which makes the second field empty.
            QCOMPARE(fields.size(), 2);
            const QString name = QString::fromUtf8(fields[0]);
            QCOMPARE(readProductVersion(fixturePath(name)), QString::fromUtf8(fields[1]));
            ++compared;
        }
        qInfo("%d files compared with the Windows functions", compared);
        // Keeps an empty or cut-off results file from passing with little or nothing compared.
        QVERIFY(compared >= 9);
    }
};

// No application object is created, so a test that needs one, for an event loop for example, needs
// another main macro.
QTEST_APPLESS_MAIN(ProgramVersionTest)
#include "programversion_test.moc"
