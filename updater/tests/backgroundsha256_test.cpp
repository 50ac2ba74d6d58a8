// The SHA-256 of data hashed on a worker thread equals Qt's own SHA-256 of
// the same bytes, whether the data stays below the inline part, crosses it,
// or goes round the ring many times.

#include "backgroundsha256.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtTest>

class BackgroundSha256Test : public QObject
{
    Q_OBJECT

private slots:
    void matchesQtsHash_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("blockSize");
        QTest::newRow("nothing") << qint64(0) << qint64(1);
        QTest::newRow("one small file") << qint64(4096) << qint64(4096);
        QTest::newRow("exactly the inline part") << BackgroundSha256::InlineBytes << qint64(65536);
        QTest::newRow("one byte past it") << BackgroundSha256::InlineBytes + 1 << qint64(65536);
        QTest::newRow("many times the ring, in odd blocks") << 6 * BackgroundSha256::RingBytes + 12345 << qint64(256 * 1024 + 7);
        QTest::newRow("blocks larger than the ring") << qint64(20 * 1024 * 1024) << BackgroundSha256::RingBytes + 3;
    }

    void matchesQtsHash()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, blockSize);
        QByteArray bytes(int(total), Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(QRandomGenerator::global()->generate());

        BackgroundSha256 hash;
        for (qint64 at = 0; at < total; at += blockSize)
            hash.add(bytes.constData() + at, qMin(blockSize, total - at));

        QCOMPARE(hash.hex(), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }
};

QTEST_APPLESS_MAIN(BackgroundSha256Test)
#include "backgroundsha256_test.moc"
