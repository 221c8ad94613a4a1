// Operands in the BSD form: block sizes, the copy window (count, skip, seek),
// truncation of the output, and refusal of anything unknown.
#include "dd_harness.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace ddtest;

class DdOperands : public QObject {
    Q_OBJECT

private slots:
    void init();

    void blockSizeSuffixes_data();
    void blockSizeSuffixes();

    void copyWindow_data();
    void copyWindow();

    void badOperandOpensNothing_data();
    void badOperandOpensNothing();

private:
    // Recreated by init before each test function and each data row, so no file carries over from
    // one row to the next; badOperandOpensNothing relies on this when it checks that "out" was
    // never created.
    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString& name) const { return dir->filePath(name); }
};

void DdOperands::init()
{
    // Assigning the new folder destroys the previous QTemporaryDir, which removes its folder and
    // everything in it.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void DdOperands::blockSizeSuffixes_data()
{
    QTest::addColumn<QString>("bs");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("plain") << "512" << qint64(512);
    QTest::newRow("k") << "1k" << qint64(1024);
    QTest::newRow("K") << "1K" << qint64(1024);
    QTest::newRow("m") << "4m" << qint64(4 << 20);
    QTest::newRow("M") << "4M" << qint64(4 << 20);
    // These rows shift a qint64 because 2 << 30 does not fit in an int; 4 << 20 = 4194304 does.
    QTest::newRow("g") << "1g" << (qint64(1) << 30);
    QTest::newRow("G") << "2G" << (qint64(2) << 30);
    // A "b" suffix counts 512-byte blocks: 3 × 512 = 1536.
    QTest::newRow("b") << "3b" << qint64(1536);
}

// seek=1 count=0 moves one block into a new file and copies nothing, so the
// (sparse) file is exactly one block long: the block size as dd read it.
void DdOperands::blockSizeSuffixes()
{
    QFETCH(QString, bs);
    QFETCH(qint64, bytes);
    const Run run = runDd({"if=/dev/null", "of=" + path("out"), "bs=" + bs, "seek=1", "count=0"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QFileInfo(path("out")).size(), bytes);
}

void DdOperands::copyWindow_data()
{
    QTest::addColumn<QStringList>("operands");
    QTest::addColumn<bool>("fromPipe");
    QTest::addColumn<QByteArray>("expected");
    // Written as records in, then records out, each as full+partial; for example "2+1/3+0" means
    // two full blocks and one short block were read, and three full blocks were written.
    QTest::addColumn<QString>("records");

    // The input is 10000 random bytes; the output file exists beforehand
    // with 20000 bytes of 0xAA, to show what is truncated and what is kept.
    const QByteArray in = randomBytes(10000, 7);
    // These bytes must match what copyWindow writes: the same seed 7, the same 10000 input bytes
    // and 20000 bytes of 0xAA, or every expected value here is wrong.
    const QByteArray old(20000, char(0xAA));

    QTest::newRow("count") << QStringList{"bs=1000", "count=3"} << false << in.left(3000) << "3+0/3+0";
    QTest::newRow("skip file") << QStringList{"bs=1000", "skip=2", "count=3"} << false << in.mid(2000, 3000)
                               << "3+0/3+0";
    QTest::newRow("skip pipe") << QStringList{"bs=1000", "skip=2", "count=3"} << true << in.mid(2000, 3000)
                               << "3+0/3+0";
    // skip=20 × 1000 starts at byte 20000, past the 10000-byte input, so nothing is read and the
    // truncated output ends up empty.
    QTest::newRow("skip past end") << QStringList{"bs=1000", "skip=20"} << false << QByteArray() << "0+0/0+0";
    // seek=2 keeps the first 2000 old bytes, writes 3000, and cuts the file at byte 5000.
    QTest::newRow("seek truncates there") << QStringList{"bs=1000", "seek=2", "count=3"} << false
                                          << old.left(2000) + in.left(3000) << "3+0/3+0";
    // Without truncation the old tail survives: 2000 + 3000 + 15000 = 20000 bytes.
    QTest::newRow("seek notrunc") << QStringList{"bs=1000", "seek=2", "count=3", "conv=notrunc"} << false
                                  << old.left(2000) + in.left(3000) + old.mid(5000) << "3+0/3+0";
    QTest::newRow("notrunc") << QStringList{"bs=1000", "count=3", "conv=notrunc"} << false
                             << in.left(3000) + old.mid(3000) << "3+0/3+0";
    QTest::newRow("short last block") << QStringList{"bs=4096"} << false << in << "2+1/2+1";
    // 10000 bytes at bs=4096 give 8192 in two full blocks plus a short 1808; sync pads it to 4096,
    // so 12288 bytes and three full records go out.
    QTest::newRow("sync pads last block") << QStringList{"bs=4096", "conv=sync"} << false
                                          << in + QByteArray(12288 - 10000, '\0') << "2+1/3+0";
    // The counts are the same as from a file, so short reads from the pipe must not appear as
    // extra partial records.
    QTest::newRow("sync pipe") << QStringList{"bs=4k", "conv=sync"} << true
                               << in + QByteArray(12288 - 10000, '\0') << "2+1/3+0";
    QTest::newRow("count zero") << QStringList{"bs=1000", "count=0"} << false << QByteArray() << "0+0/0+0";
}

void DdOperands::copyWindow()
{
    QFETCH(QStringList, operands);
    QFETCH(bool, fromPipe);
    QFETCH(QByteArray, expected);
    QFETCH(QString, records);

    const QByteArray in = randomBytes(10000, 7);
    QVERIFY(writeFile(path("in"), in));
    QVERIFY(writeFile(path("out"), QByteArray(20000, char(0xAA))));
    // The output always follows the row's operands; pipe rows give no if= and get the input on
    // stdin instead.
    operands << "of=" + path("out");
    if (!fromPipe)
        operands << "if=" + path("in");

    const Run run = runDd(operands, fromPipe ? in : QByteArray());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(isWholeReport(run.err), run.err.constData());
    QCOMPARE(recordCounts(run.err), records);
    QCOMPARE(readFile(path("out")), expected);
}

void DdOperands::badOperandOpensNothing_data()
{
    QTest::addColumn<QString>("operand");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown name") << "xyz=1" << "dd: unknown operand xyz";
    QTest::newRow("no value sign") << "sync" << "dd: unknown operand sync";
    QTest::newRow("empty value") << "bs=" << "dd: no value specified for bs";
    QTest::newRow("unknown suffix") << "bs=4q" << "dd: bs: illegal numeric value";
    QTest::newRow("not a number") << "count=ten" << "dd: count: invalid numeric value";
    QTest::newRow("negative") << "skip=-1" << "dd: skip: invalid numeric value";
    QTest::newRow("zero block") << "bs=0" << "dd: bs must be between 1 and 9223372036854775807";
    QTest::newRow("too large") << "bs=99999999999999999999" << "dd: bs: " + QString::fromLocal8Bit(strerror(ERANGE));
    QTest::newRow("unknown conversion") << "conv=sync,sparse" << "dd: unknown conversion sparse";
    // of= is already given in the command line, so this row checks that a second one is refused.
    QTest::newRow("given twice") << "of=/tmp/other" << "dd: of: illegal argument combination or already set";
}

void DdOperands::badOperandOpensNothing()
{
    QFETCH(QString, operand);
    QFETCH(QString, message);
    QVERIFY(writeFile(path("in"), "data"));
    // The bad operand sits after if= and of= and before bs=4m, so dd must reject it while parsing,
    // before opening either file.
    const Run run = runDd({"if=" + path("in"), "of=" + path("out"), operand, "bs=4m"});
    QCOMPARE(run.exitCode, 1);
    // The whole of stderr must be the message and nothing else, so no statistics report follows an
    // operand error.
    QCOMPARE(QString::fromLocal8Bit(run.err), message + "\n");
    QVERIFY(!QFileInfo::exists(path("out")));
}

QTEST_GUILESS_MAIN(DdOperands)
#include "tst_dd_operands.moc"
