// The Windows spooler implementation of RawPrinter, run under Wine against a CUPS queue.
#include "escpos_reading.h"
#include "support/cups_queue.h"
#include "support/wine_process.h"
#include "test_paths.h"

#include <QTemporaryDir>
#include <QTest>

using namespace brisqa;

namespace {

// raw_print.exe of the Windows build: the file's bytes as one RAW job (see windows/raw_print.cpp).
testing::WineRun rawPrint(const QString &printer, const QByteArray &bytes, const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("job.bin"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    f.close();
    return testing::runUnderWine(QStringLiteral("raw_print.exe"), {printer, testing::windowsPath(file)});
}

} // namespace

class TestWinspoolWine : public QObject
{
    Q_OBJECT
private slots:
    void rawJobThroughTheWindowsSpooler()
    {
        if (const QString why = testing::wineUnavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        testing::CupsQueue queue;
        if (const QString why = queue.create(); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no CUPS queue: ") + why));
        QTemporaryDir dir;
        QString error;
        const QByteArray golden = testing::readGolden(QString::fromUtf8(testpaths::fixturesDir)
                                                          + QStringLiteral("/printing/cfe-extract.golden"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const testing::WineRun printed = rawPrint(queue.name(), golden, dir);
        QCOMPARE(printed.output, QByteArrayLiteral("true"));
        QCOMPARE(printed.exitCode, 0);
        QCOMPARE(queue.nextJob(), golden);

        // An empty document makes no spooler call; a missing printer is the open error.
        QCOMPARE(rawPrint(queue.name(), QByteArray(), dir).output, QByteArrayLiteral("false"));
        const testing::WineRun missing = rawPrint(QStringLiteral("PRINTER_BRISQA_ABSENT_%1").arg(QCoreApplication::applicationPid()),
                                     golden, dir);
        QCOMPARE(missing.output, QByteArrayLiteral("OpenPrint error, status: 0, error: 1801"));
        QCOMPARE(missing.exitCode, 2);
        QCOMPARE(queue.nextJob(1000), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestWinspoolWine)
#include "test_winspool_wine.moc"
