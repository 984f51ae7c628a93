// Raw printing end to end: a CUPS queue whose device is a socket this test listens on.
#include "printing/printer_controller.h"
#include "escpos_reading.h"
#include "printing/escpos/print_error.h"
#include "printing/escpos/receipt_layout.h"
#include "platform/raw_printer.h"
#include "services/xml_map_reader.h"
#include "support/cups_queue.h"
#include "test_paths.h"

#include <QCoroTask>
#include <QFile>
#include <QTest>

using namespace brisqa;

namespace {

QString fixture(const QString &relative)
{
    QFile f(QString::fromUtf8(testpaths::fixturesDir) + u'/' + relative);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relative));
    return QString::fromUtf8(f.readAll());
}

platform::ByteBlock block(const QByteArray &bytes)
{
    return platform::ByteBlock(bytes.begin(), bytes.end());
}

// How a print ended: "" when it completed, else the text the screens show for its failure.
QCoro::Task<QString> outcome(QCoro::Task<> print)
{
    try {
        co_await std::move(print);
        co_return QString();
    } catch (const PrintError &e) {
        co_return e.displayText();
    }
}

// The moment on a printed "Data:" line, so the document can be built again for comparison.
QDateTime printedMoment(const QByteArray &bytes)
{
    for (const QString &line : testing::printedLines(bytes))
        if (line.startsWith(QStringLiteral("Data: ")))
            return QDateTime::fromString(line.mid(6), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return {};
}

QString absentQueue()
{
    return QStringLiteral("PRINTER_BRISQA_ABSENT_%1").arg(QCoreApplication::applicationPid());
}

} // namespace

class TestCupsPrinting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (const QString why = testing::CupsQueue::ensureScheduler(); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no CUPS scheduler, raw printing not tested: ") + why));
    }

    void missingQueueIsAnOpenError()
    {
        // An empty document makes no spooler call: false, where any byte meets the open error.
        platform::RawPrinter printer(absentQueue().toStdString());
        QCOMPARE(printer.printLines({}), false);
        try {
            printer.printLines({{0x1B, 0x40}});
            QFAIL("printed to a queue that does not exist");
        } catch (const platform::SpoolerFailure &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("OpenPrint error, status: 0, error: 1801"));
        }

        // Through the controller, as the printing flows show it.
        PrinterController controller({}, absentQueue().toStdString());
        const auto view = PrinterController::parseXml(fixture(QStringLiteral("fiscal/cfe-autorizado.xml")));
        QVERIFY(view);
        QCOMPARE(QCoro::waitFor(outcome(controller.printNFE(*view))),
                 QStringLiteral("Exception: OpenPrint error, status: 0, error: 1801"));
    }

    void rawJobArrivesByteForByte()
    {
        testing::CupsQueue queue;
        if (const QString why = queue.create(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QString error;
        const QByteArray golden = testing::readGolden(QString::fromUtf8(testpaths::fixturesDir)
                                                          + QStringLiteral("/printing/receipt.golden"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        platform::RawPrinter printer;
        QCOMPARE(printer.printerName(), std::string("PRINTER_BRISQA"));
        // Blocks follow one another in one job; every byte value goes through unchanged.
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        QVERIFY(printer.printLines({block(golden.left(100)), block(golden.mid(100)), block(all)}));
        QCOMPARE(queue.nextJob(), golden + all);

        // The same document again: its own job, the same bytes.
        QVERIFY(printer.printLines({block(golden)}));
        QCOMPARE(queue.nextJob(), golden);

        // A queue that refuses jobs fails at the start of the document; the printer is left
        // in a state where the next job goes through.
        QVERIFY(queue.setAccepting(false));
        try {
            printer.printLines({block(golden)});
            QFAIL("a rejecting queue took the job");
        } catch (const platform::SpoolerFailure &e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("StartDocPrinter error, status: 0, error: ")),
                     e.what());
        }
        QVERIFY(queue.setAccepting(true));
        QVERIFY(printer.printLines({block(golden)}));
        QCOMPARE(queue.nextJob(), golden);
    }

    void controllerPrintsBothLayouts()
    {
        testing::CupsQueue queue;
        if (const QString why = queue.create(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QStringList messages;
        PrinterController controller([&](const QString &text) { messages.append(text); });

        const QVariantMap receipt = xmlmap::read(fixture(QStringLiteral("printing/receipt.xml")));
        QCOMPARE(QCoro::waitFor(outcome(controller.printCustomLayout(receipt))), QString());
        const QByteArray receiptJob = queue.nextJob();
        QVERIFY(printedMoment(receiptJob).isValid());
        QCOMPARE(receiptJob, escpos::receiptDocument(receipt, printedMoment(receiptJob)));

        const auto view = PrinterController::parseXml(fixture(QStringLiteral("fiscal/nfce112_2.xml")));
        QVERIFY(view);
        QCOMPARE(QCoro::waitFor(outcome(controller.printNFE(*view))), QString());
        const QByteArray fiscalJob = queue.nextJob();
        QCOMPARE(fiscalJob, escpos::fiscalDocument(*view, printedMoment(fiscalJob)));
        QCOMPARE(messages, QStringList(2, QStringLiteral("Cupom impresso com sucesso.")));

        // A document that cannot be built reaches no spooler and shows no success.
        QVariantMap noItems = receipt;
        noItems[QStringLiteral("Cupom")] = QVariantMap();
        QCOMPARE(QCoro::waitFor(outcome(controller.printCustomLayout(noItems))), QStringLiteral("Cupom sem itens"));
        QCOMPARE(queue.nextJob(1500), QByteArray());
        QCOMPARE(messages.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCupsPrinting)
#include "test_cups_printing.moc"
