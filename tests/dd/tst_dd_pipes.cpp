// dd between the archive tools, as in a restore from a ZIP and a backup to
// one: whatever sizes the pipe hands over, the image arrives byte for byte
// and only the very last block is padded.
#include "dd_harness.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ddtest;

namespace {
constexpr qsizetype kImageSize = 5 * 1024 * 1024 + 123; // not a whole number of blocks
constexpr qsizetype kMiB = 1024 * 1024;
constexpr qsizetype kBlock = 4 * kMiB;

QByteArray paddedToBlock(const QByteArray& image)
{
    const qsizetype padded = (image.size() + kBlock - 1) / kBlock * kBlock;
    return image + QByteArray(padded - image.size(), '\0');
}
} // namespace

class DdPipes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void restoreFromZipEntry();
    void restoreFromSmallPieces_data();
    void restoreFromSmallPieces();
    void backupIntoZip();
    void backupOfASimulatedCard();

private:
    QTemporaryDir dir;
    QByteArray image;
    QString path(const QString& name) const { return dir.filePath(name); }
};

void DdPipes::initTestCase()
{
    QVERIFY(dir.isValid());
    image = randomBytes(kImageSize, 42);
    QVERIFY(writeFile(path("card.img"), image));
}

void DdPipes::restoreFromZipEntry()
{
    const Run zip = runShell(QString("cd '%1' && /usr/bin/zip -q card.zip card.img").arg(dir.path()));
    QCOMPARE(zip.exitCode, 0);

    const Run run = runShell(QString("7za e -so '%1' card.img 2>/dev/null | \"$DD\" bs=4m of='%2' conv=sync")
                                 .arg(path("card.zip"), path("out.img")));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(recordCounts(run.err), QString("1+1/2+0"));
    QVERIFY(readFile(path("out.img")) == paddedToBlock(image));
}

void DdPipes::restoreFromSmallPieces_data()
{
    QTest::addColumn<int>("piece");
    QTest::newRow("pipe-sized pieces") << 65536;
    QTest::newRow("odd pieces") << 65536 - 7;
    QTest::newRow("tiny pieces") << 4093;
}

// Each piece is written only after dd has taken the one before, so every
// read of dd sees a short piece of the block.
void DdPipes::restoreFromSmallPieces()
{
    QFETCH(int, piece);
    QProcess dd;
    dd.start(ddPath(), {"bs=4m", "of=" + path("pieces.img"), "conv=sync"});
    QVERIFY(dd.waitForStarted());
    for (qsizetype at = 0; at < image.size(); at += piece) {
        dd.write(image.mid(at, piece));
        QVERIFY(dd.waitForBytesWritten(10000));
    }
    dd.closeWriteChannel();
    QVERIFY(dd.waitForFinished(60000));
    QCOMPARE(dd.exitCode(), 0);
    QCOMPARE(recordCounts(dd.readAllStandardError()), QString("1+1/2+0"));
    QVERIFY(readFile(path("pieces.img")) == paddedToBlock(image));
}

void DdPipes::backupIntoZip()
{
    const Run run = runShell(QString("cd '%1' && \"$DD\" bs=4m if=card.img | /usr/bin/zip -q backup.zip -").arg(dir.path()));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(recordCounts(run.err), QString("1+1/1+1"));

    const Run unzip = runShell(QString("7za e -so '%1' 2>/dev/null").arg(path("backup.zip")));
    QCOMPARE(unzip.exitCode, 0);
    QVERIFY(unzip.out == image);
}

// A card read into a file: the card (a file in a folder named dev) is read
// whole and left as it was; the target is a normal file, created when new
// and emptied when it held more.
void DdPipes::backupOfASimulatedCard()
{
    QVERIFY(QDir(dir.path()).mkpath("dev"));
    const QByteArray card = randomBytes(4 * kMiB + 4096 + 17, 77);
    QVERIFY(writeFile(path("dev/card"), card));
    QVERIFY(writeFile(path("longer.img"), randomBytes(9 * kMiB, 78)));

    for (const QString& target : {path("longer.img"), path("new.img")}) {
        const Run run = runDd({"bs=4m", "if=" + path("dev/card"), "of=" + target});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(recordCounts(run.err), QString("1+1/1+1"));
        QVERIFY(readFile(target) == card);
    }
    QVERIFY(readFile(path("dev/card")) == card);
}

QTEST_GUILESS_MAIN(DdPipes)
#include "tst_dd_pipes.moc"
