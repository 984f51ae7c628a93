// The Windows spooler implementation of RawPrinter, run under Wine against a CUPS queue.
#include "escpos_reading.h"
#include "support/cups_queue.h"
#include "test_paths.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace brisqa;

namespace {

// The defaults, -1 and no output, are what rawPrint answers when it cannot write the job file.
struct Run
{
    int exitCode = -1;
    QString output;
};

#ifdef BRISQA_RAW_PRINT_EXE
// Writes the bytes to job.bin in the given directory, runs the print program under Wine on that
// file, and gives back its exit code and standard output. Each call overwrites the previous job
// file.
Run rawPrint(const QString &printer, const QByteArray &bytes, const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("job.bin"));
    QFile f(file);
    // A short write counts as a failure too, so a truncated job is never printed.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    // Closing flushes the bytes to disk before the other process opens the file.
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The prefix is kept between runs: making one takes most of a minute.
    env.insert(QStringLiteral("WINEPREFIX"), QStringLiteral(BRISQA_WINE_PREFIX));
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // An empty override disables both libraries, which keeps a new prefix from offering to install
    // Mono and Gecko.
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRISQA_WINE), {QStringLiteral(BRISQA_RAW_PRINT_EXE), printer, file});
    // The four minutes leave room for a first run that has to make the prefix.
    if (!p.waitForFinished(240000)) {
        p.kill();
        // Waits for the killed process to end before its QProcess is destroyed.
        p.waitForFinished();
        return {-1, QStringLiteral("timed out")};
    }
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput())};
}
#endif

} // namespace

class TestWinspoolWine : public QObject
{
    Q_OBJECT
private slots:
    void rawJobThroughTheWindowsSpooler()
    {
#ifndef BRISQA_RAW_PRINT_EXE
        QSKIP("MinGW-w64 or Wine is not installed: the Windows spooler implementation is not run");
#else
        testing::CupsQueue queue;
        // An empty answer means the queue exists; otherwise it is the reason, and the test is
        // skipped rather than failed.
        if (const QString why = queue.create(); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no CUPS queue: ") + why));
        QTemporaryDir dir;
        QString error;
        const QByteArray golden = testing::readGolden(QString::fromUtf8(testpaths::fixturesDir)
                                                          + QStringLiteral("/printing/cfe-extract.golden"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const Run printed = rawPrint(queue.name(), golden, dir);
        QCOMPARE(printed.output, QStringLiteral("true"));
        QCOMPARE(printed.exitCode, 0);
        // The job has to leave the queue byte for byte as it went in, with nothing added or
        // converted on the way.
        QCOMPARE(queue.nextJob(), golden);

        // An empty document makes no spooler call; a missing printer is the open error.
        QCOMPARE(rawPrint(queue.name(), QByteArray(), dir).output, QStringLiteral("false"));
        // The process id in the name keeps it from matching a printer that is really installed.
        const Run missing = rawPrint(QStringLiteral("PRINTER_BRISQA_ABSENT_%1").arg(QCoreApplication::applicationPid()),
                                     golden, dir);
        QCOMPARE(missing.output, QStringLiteral("OpenPrint error, status: 0, error: 1801"));
        QCOMPARE(missing.exitCode, 2);
        // Nothing follows the golden job, so neither the empty document nor the missing printer
        // left one behind.
        QCOMPARE(queue.nextJob(1000), QByteArray());
#endif
    }
};

QTEST_GUILESS_MAIN(TestWinspoolWine)
#include "test_winspool_wine.moc"
