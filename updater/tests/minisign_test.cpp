// Minisign signature checks against signatures made by the real minisign
// tool at test time, and against minisign's own verdict on the same files.

#include "minisign.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// initTestCase has the minisign tool make two key pairs and three signatures of one message in a
// temporary folder. Each data row then takes one of those files, changes a copy in memory and
// states the expected result, so the originals stay intact for the next row.
class MinisignTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void publicKeyFiles_data();
    void publicKeyFiles();
    void signatures_data();
    void signatures();

private:
    QString path(const QString &name) const { return folder.filePath(name); }
    QByteArray read(const QString &name) const;
    void write(const QString &name, const QByteArray &bytes) const;
    void runMinisign(const QStringList &arguments) const;
    bool minisignAccepts(const QByteArray &message, const QByteArray &signature, const QString &keyName) const;

    // Holds the keys, signatures and checked files, and is the working folder of each minisign
    // run, so bare file names are enough as arguments.
    QTemporaryDir folder;
    // The exact bytes that get signed. One row of signatures_data replaces "2.2.9" in it, so that
    // text has to stay in the message for the row to change anything.
    const QByteArray message = QByteArrayLiteral("<fileList>\n    <entry dir=\"[2.2.9]\"/>\n</fileList>\n");
};

using Edit = std::function<QByteArray(QByteArray)>;
// addColumn and QFETCH need a metatype for a column's type, so the declarations come before the
// data functions that use them.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(MinisignVerdict::Outcome)

namespace {

QByteArray line(const QByteArray &text, int index)
{
    // An index past the end gives an empty line and not a failed assertion.
    return text.split('\n').value(index);
}

QByteArray replaceLine(QByteArray text, int index, const QByteArray &replacement)
{
    QList<QByteArray> lines = text.split('\n');
    lines[index] = replacement;
    return lines.join('\n');
}

// Decodes a base64 line, lets edit change its bytes and encodes it again.
QByteArray editDecodedLine(const QByteArray &text, int index, const std::function<void(QByteArray &)> &edit)
{
    QByteArray bytes = QByteArray::fromBase64(line(text, index));
    edit(bytes);
    return replaceLine(text, index, bytes.toBase64());
}

} // namespace

QByteArray MinisignTest::read(const QString &name) const
{
    QFile file(path(name));
    // A missing file reads as empty, the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void MinisignTest::write(const QString &name, const QByteArray &bytes) const
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void MinisignTest::runMinisign(const QStringList &arguments) const
{
    QProcess minisign;
    minisign.setWorkingDirectory(folder.path());
    minisign.start(QStringLiteral("minisign"), arguments);
    // Closes the tool's standard input, so a read from it meets the end of input instead of
    // waiting until the timeout.
    minisign.closeWriteChannel();
    QVERIFY2(minisign.waitForFinished(30000), "minisign did not finish");
    QCOMPARE(minisign.exitCode(), 0);
}

// The parameter message hides the member of the same name, so the tool checks the row's edited
// message and not the one that was signed.
bool MinisignTest::minisignAccepts(const QByteArray &message, const QByteArray &signature, const QString &keyName) const
{
    write(QStringLiteral("checked"), message);
    // No signature file is named in the arguments below, so minisign takes the checked file's name
    // with ".minisig" added. Both files are overwritten on each call.
    write(QStringLiteral("checked.minisig"), signature);
    QProcess minisign;
    minisign.setWorkingDirectory(folder.path());
    minisign.start(QStringLiteral("minisign"),
        {QStringLiteral("-V"), QStringLiteral("-q"), QStringLiteral("-p"), keyName, QStringLiteral("-m"), QStringLiteral("checked")});
    minisign.closeWriteChannel();
    // A timeout, a crash and a nonzero exit all count as not accepted.
    return minisign.waitForFinished(30000) && minisign.exitStatus() == QProcess::NormalExit && minisign.exitCode() == 0;
}

void MinisignTest::initTestCase()
{
    QVERIFY(folder.isValid());
    // Has to be on disk before the signing runs below, which read it by name.
    write(QStringLiteral("QNAPP.xml"), message);
    // -W creates keys without a password, so that neither this step nor the signing has to ask for
    // one. The keys have to exist before anything is signed.
    for (const QString key : {QStringLiteral("a"), QStringLiteral("b")})
        runMinisign({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), key + QStringLiteral(".pub"), QStringLiteral("-s"),
            key + QStringLiteral(".key")});
    // -x gives each signature its own file. Without it, the signatures of this one message would
    // all go to the same default name.
    runMinisign({QStringLiteral("-S"), QStringLiteral("-s"), QStringLiteral("a.key"), QStringLiteral("-m"), QStringLiteral("QNAPP.xml"),
        QStringLiteral("-x"), QStringLiteral("prehashed.minisig"), QStringLiteral("-t"), QStringLiteral("release 2.2.9")});
    // -l signs the message itself and not its hash, the older form that the verifier has to accept
    // too.
    runMinisign({QStringLiteral("-S"), QStringLiteral("-l"), QStringLiteral("-s"), QStringLiteral("a.key"), QStringLiteral("-m"),
        QStringLiteral("QNAPP.xml"), QStringLiteral("-x"), QStringLiteral("legacy.minisig"), QStringLiteral("-t"),
        QStringLiteral("legacy release")});
    runMinisign({QStringLiteral("-S"), QStringLiteral("-s"), QStringLiteral("b.key"), QStringLiteral("-m"), QStringLiteral("QNAPP.xml"),
        QStringLiteral("-x"), QStringLiteral("other-key.minisig")});
}

void MinisignTest::publicKeyFiles_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("accepted");

    const auto same = [](QByteArray text) { return text; };
    QTest::newRow("as minisign writes it") << Edit(same) << true;
    // The line end is two bytes here, so a parser that kept the "\r" would have it at the end of
    // the key line.
    QTest::newRow("Windows line ends") << Edit([](QByteArray text) { return text.replace("\n", "\r\n"); }) << true;
    QTest::newRow("empty") << Edit([](QByteArray) { return QByteArray(); }) << false;
    QTest::newRow("key line only") << Edit([](QByteArray text) { return line(text, 1); }) << false;
    QTest::newRow("comment only") << Edit([](QByteArray text) { return line(text, 0); }) << false;
    QTest::newRow("not base64") << Edit([](QByteArray text) { return replaceLine(text, 1, "RWQ!!!!"); }) << false;
    // The line still decodes, but the key is left with 31 bytes where 32 are needed.
    QTest::newRow("key one byte short") << Edit([](QByteArray text) {
        return editDecodedLine(text, 1, [](QByteArray &bytes) { bytes.chop(1); });
    }) << false;
    QTest::newRow("key one byte long") << Edit([](QByteArray text) {
        return editDecodedLine(text, 1, [](QByteArray &bytes) { bytes.append('x'); });
    }) << false;
    // Only the second algorithm byte changes. The length stays right, so the algorithm check alone
    // has to reject the file.
    QTest::newRow("other algorithm") << Edit([](QByteArray text) {
        return editDecodedLine(text, 1, [](QByteArray &bytes) { bytes[1] = 'x'; });
    }) << false;
    // This file also starts with a comment line and a base64 line, so it resembles a key file
    // until the decoded bytes are looked at. The lambda reads it when the row runs.
    QTest::newRow("a signature file instead") << Edit([this](QByteArray) { return read(QStringLiteral("prehashed.minisig")); }) << false;
}

void MinisignTest::publicKeyFiles()
{
    QFETCH(Edit, edit);
    QFETCH(bool, accepted);
    const QByteArray original = read(QStringLiteral("a.pub"));
    QString error;
    const std::optional<MinisignPublicKey> key = parseMinisignPublicKey(edit(original), &error);
    QCOMPARE(key.has_value(), accepted);
    // An error text is given exactly when there is no key.
    QCOMPARE(error.isEmpty(), accepted);
    if (accepted) {
        // The id the key file's comment names, as minisign prints it.
        QVERIFY(line(original, 0).endsWith(key->keyIdText().toLatin1()));
        QCOMPARE(key->key.size(), 32);
    }
}

void MinisignTest::signatures_data()
{
    QTest::addColumn<QString>("signatureFile");
    QTest::addColumn<Edit>("editSignature");
    QTest::addColumn<Edit>("editMessage");
    QTest::addColumn<MinisignVerdict::Outcome>("outcome");

    const Edit same = [](QByteArray text) { return text; };
    const QString prehashed = QStringLiteral("prehashed.minisig");
    const QString legacy = QStringLiteral("legacy.minisig");
    // XOR with 1 flips the lowest bit, so the byte is sure to change while the length stays the
    // same. The signature remains well formed and has to fail as Forged, not as Malformed.
    const auto flipByte = [](int index) { return [index](QByteArray &bytes) { bytes[index] = char(bytes.at(index) ^ 0x01); }; };

    QTest::newRow("prehashed") << prehashed << same << same << MinisignVerdict::Valid;
    QTest::newRow("legacy") << legacy << same << same << MinisignVerdict::Valid;
    QTest::newRow("Windows line ends") << prehashed << Edit([](QByteArray text) { return text.replace("\n", "\r\n"); }) << same
                                       << MinisignVerdict::Valid;
    // "2.3.0" is as long as "2.2.9", so the size of the message gives no hint of the change.
    QTest::newRow("prehashed, manifest changed after signing")
        << prehashed << same << Edit([](QByteArray text) { return text.replace("2.2.9", "2.3.0"); }) << MinisignVerdict::Forged;
    QTest::newRow("legacy, manifest changed after signing")
        << legacy << same << Edit([](QByteArray text) { return text + " "; }) << MinisignVerdict::Forged;
    // The key id in this signature belongs to key b. That is reported as WrongKey, apart from a
    // signature that fails under the right id.
    QTest::newRow("signed with another key") << QStringLiteral("other-key.minisig") << same << same << MinisignVerdict::WrongKey;
    // Copies the 8 id bytes of key a's signature over those of key b's. The ids now match, so only
    // checking the signature itself can turn it down, and the outcome is Forged instead of
    // WrongKey.
    QTest::newRow("another key's signature under this key's id") << QStringLiteral("other-key.minisig") << Edit([this](QByteArray text) {
        const QByteArray ownId = QByteArray::fromBase64(line(read(QStringLiteral("prehashed.minisig")), 1)).mid(2, 8);
        return editDecodedLine(text, 1, [ownId](QByteArray &bytes) { bytes.replace(2, 8, ownId); });
    }) << same << MinisignVerdict::Forged;
    // Byte 40 lies inside the signature, which starts at byte 10, so the algorithm and the key id
    // stay intact.
    QTest::newRow("signature bytes corrupted") << prehashed
                                               << Edit([flipByte](QByteArray text) { return editDecodedLine(text, 1, flipByte(40)); })
                                               << same << MinisignVerdict::Forged;
    // The label now says that the message itself was signed, while the signature covers its hash.
    // A verifier that follows the label gets a mismatch.
    QTest::newRow("prehashed signature relabelled legacy")
        << prehashed << Edit([](QByteArray text) { return editDecodedLine(text, 1, [](QByteArray &bytes) { bytes[1] = 'd'; }); }) << same
        << MinisignVerdict::Forged;
    QTest::newRow("trusted comment changed") << prehashed
                                             << Edit([](QByteArray text) { return replaceLine(text, 2, "trusted comment: release 9.9.9"); })
                                             << same << MinisignVerdict::Forged;
    QTest::newRow("trusted comment signature corrupted")
        << legacy << Edit([flipByte](QByteArray text) { return editDecodedLine(text, 3, flipByte(0)); }) << same << MinisignVerdict::Forged;
    QTest::newRow("unknown algorithm") << prehashed << Edit([](QByteArray text) {
        return editDecodedLine(text, 1, [](QByteArray &bytes) { bytes[0] = 'X'; });
    }) << same << MinisignVerdict::Malformed;
    QTest::newRow("empty") << prehashed << Edit([](QByteArray) { return QByteArray(); }) << same << MinisignVerdict::Malformed;
    QTest::newRow("two lines") << prehashed << Edit([](QByteArray text) { return text.left(text.indexOf("trusted")); }) << same
                               << MinisignVerdict::Malformed;
    QTest::newRow("no untrusted comment") << prehashed << Edit([](QByteArray text) { return replaceLine(text, 0, "comment: x"); }) << same
                                          << MinisignVerdict::Malformed;
    QTest::newRow("no trusted comment prefix") << prehashed << Edit([](QByteArray text) { return replaceLine(text, 2, "release 2.2.9"); })
                                               << same << MinisignVerdict::Malformed;
    QTest::newRow("signature line not base64") << prehashed << Edit([](QByteArray text) { return replaceLine(text, 1, "RUQ*not*base64*"); })
                                               << same << MinisignVerdict::Malformed;
    // Leaves a line that decodes cleanly but is one byte short, which is a matter of form and so
    // Malformed, unlike a changed byte.
    QTest::newRow("signature line truncated") << prehashed << Edit([](QByteArray text) {
        return editDecodedLine(text, 1, [](QByteArray &bytes) { bytes.chop(1); });
    }) << same << MinisignVerdict::Malformed;
    QTest::newRow("trusted comment signature too long")
        << prehashed << Edit([](QByteArray text) { return editDecodedLine(text, 3, [](QByteArray &bytes) { bytes.append('\0'); }); })
        << same << MinisignVerdict::Malformed;
    // The length of 7 has to be given, because the text begins with a zero byte and would
    // otherwise be taken as empty. It has enough line ends for four lines, so counting lines does
    // not rule it out.
    QTest::newRow("binary garbage") << prehashed << Edit([](QByteArray) { return QByteArray("\x00\xff\n\x80\n\n\n", 7); }) << same
                                    << MinisignVerdict::Malformed;
}

void MinisignTest::signatures()
{
    QFETCH(QString, signatureFile);
    QFETCH(Edit, editSignature);
    QFETCH(Edit, editMessage);
    QFETCH(MinisignVerdict::Outcome, outcome);

    // All rows are checked against key a, including those signed with key b.
    const std::optional<MinisignPublicKey> key = parseMinisignPublicKey(read(QStringLiteral("a.pub")));
    QVERIFY(key);
    const QByteArray signature = editSignature(read(signatureFile));
    // The message is edited after it was signed, so any change to it has to make the signature
    // fail.
    const QByteArray signedMessage = editMessage(message);
    const MinisignVerdict verdict = verifyMinisignSignature(*key, signedMessage, signature);
    QCOMPARE(verdict.outcome, outcome);
    // A reason is given exactly when the signature is not accepted.
    QCOMPARE(verdict.reason.isEmpty(), verdict.isValid());
    // The verdict's comment comes without its prefix, so the prefix is added to find it in the
    // signature file.
    if (verdict.isValid())
        QVERIFY(signature.contains("trusted comment: " + verdict.trustedComment.toUtf8()));
    // minisign itself comes to the same yes or no on the same files.
    QCOMPARE(minisignAccepts(signedMessage, signature, QStringLiteral("a.pub")), verdict.isValid());
}

// Runs without an application object. The processes are waited for with waitForFinished, which
// needs no running event loop.
QTEST_APPLESS_MAIN(MinisignTest)
#include "minisign_test.moc"
