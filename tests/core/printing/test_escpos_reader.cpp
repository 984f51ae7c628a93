// Reading ESC/POS back into paper: every document the layouts make reads back as the lines they
// laid out, QR codes as libqrencode draws them, and bytes nobody should send as visible markers.
#include "escpos_reading.h"
#include "printing/escpos/escpos_reader.h"
#include "printing/escpos/fiscal_document.h"
#include "printing/escpos/receipt_layout.h"
#include "services/xml_map_reader.h"
#include "test_paths.h"

#include <QFile>
#include <QTest>

#include <qrencode.h>

using namespace brisqa;
using namespace brisqa::escpos;

namespace {

using testing::B;
using testing::fixture;
using testing::printedAt;

// The lines of the paper without the QR symbols' modules (the layout lays out only the data).
QList<PaperLine> withoutModules(QList<PaperLine> lines)
{
    // The list is a copy, so the caller's paper keeps its modules; the QR data and module dots
    // stay in the comparison.
    for (PaperLine &line : lines) {
        line.qr.size = 0;
        line.qr.modules.clear();
    }
    return lines;
}

QString describe(const PaperLine &line)
{
    QString out = QStringLiteral("kind %1 justify %2:").arg(int(line.kind)).arg(int(line.justify));
    // The text is filled in last, so a "%1" printed by a document is not taken for a placeholder.
    for (const TextRun &r : line.runs)
        out += QStringLiteral(" [x%1 b%2 w%3 h%4 m%5 \"%6\"]").arg(r.x).arg(r.bold).arg(r.width).arg(r.height).arg(r.marker).arg(r.text);
    return out + line.qr.data;
}

// The first line where the two differ, or empty.
QString firstDifference(const QList<PaperLine> &read, const QList<PaperLine> &laid)
{
    // Runs to the end of the longer list; value() gives a default line past the end of the shorter
    // one, so a missing line is described as an empty one.
    for (qsizetype i = 0; i < std::max(read.size(), laid.size()); ++i) {
        if (read.value(i) == laid.value(i))
            continue;
        // Both descriptions go into one arg call, which replaces them in a single pass, so a "%3"
        // inside the first is not filled with the second.
        return QStringLiteral("line %1: read %2\nlaid %3").arg(i).arg(describe(read.value(i)), describe(laid.value(i)));
    }
    return {};
}

QString markers(const Paper &paper)
{
    QStringList out;
    for (const PaperLine &line : paper.lines)
        for (const TextRun &r : line.runs)
            if (r.marker)
                out << r.text;
    // Markers from separate runs are parted by a blank; those the reader put into one run stay
    // joined, as in "[GS V][07]".
    return out.join(u' ');
}

QString text(const Paper &paper)
{
    QStringList out;
    for (const PaperLine &line : paper.lines)
        for (const TextRun &r : line.runs)
            if (!r.marker)
                out << r.text;
    return out.join(u'|');
}

} // namespace

// Each test passes bytes to readPaper and checks the lines that come back. Layout output is
// compared with the lines the layout itself reported, its QR symbol with one encoded here, and
// short hand-written streams with runs spelled out in data tables. Helper runs flagged as markers
// stand for bytes the reader could not apply, so the well-formed cases also require that there are
// none.
class TestEscposReader : public QObject
{
    Q_OBJECT
private slots:
    // Every fiscal sample and the receipt: the reader's lines, styles, positions and QR data are
    // the layout's own.
    void layoutsReadBack_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *name : {"fiscal/cfe-autorizado.xml", "fiscal/cfe-sat-0.08.xml", "fiscal/cfe-sat-pagamentos.xml",
                                 "fiscal/nfce112_2.xml", "fiscal/nfce_com_qrcode.xml", "printing/cfe-extract.xml",
                                 "printing/receipt.xml"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void layoutsReadBack()
    {
        QFETCH(QString, file);
        QList<PaperLine> laid;
        QByteArray bytes;
        // The file name picks the layout: only receipt.xml goes through the receipt map, the other
        // samples through the fiscal reader.
        if (file.endsWith(QStringLiteral("receipt.xml"))) {
            bytes = receiptDocument(xmlmap::read(fixture(file)), printedAt, &laid);
        } else {
            const auto view = readFiscalDocument(fixture(file));
            QVERIFY(view);
            bytes = fiscalDocument(*view, printedAt, &laid);
            // The layout reports its QR line with size 0 and no modules, which is why the paper
            // read back is stripped of them before the two lists are compared.
            QCOMPARE(laid.count(PaperLine{PaperLine::Kind::Qr, Justify::Centre, {}, QrSymbol{0, {}, 4, view->qrText}}), 1);
        }
        const Paper paper = readPaper(bytes);
        QCOMPARE(markers(paper), QString());
        const QList<PaperLine> read = withoutModules(paper.lines);
        QVERIFY2(read == laid, qPrintable(firstDifference(read, laid)));
        // Some of each style the layouts use came through.
        QVERIFY(text(paper).contains(QStringLiteral("DESCRICAO")));
        QVERIFY(std::any_of(read.cbegin(), read.cend(), [](const PaperLine &l) {
            return l.justify == Justify::Centre && !l.runs.isEmpty() && l.runs.first().bold;
        }));
        // last() needs a line to return; the text check above has already ended the test if the
        // paper were empty.
        QCOMPARE(read.last().kind, PaperLine::Kind::Cut);
    }

    // The QR symbol drawn is, module by module, libqrencode's for the document's QR text.
    void qrSymbolEqualsLibqrencode()
    {
        const auto view = readFiscalDocument(fixture(QStringLiteral("fiscal/cfe-sat-pagamentos.xml")));
        QVERIFY(view && !view->qrText.isEmpty());
        const Paper paper = readPaper(fiscalDocument(*view, printedAt));
        const auto qr = std::find_if(paper.lines.cbegin(), paper.lines.cend(),
                                     [](const PaperLine &l) { return l.kind == PaperLine::Kind::Qr; });
        QVERIFY(qr != paper.lines.cend());
        QCOMPARE(qr->qr.data, view->qrText);
        QCOMPARE(qr->qr.moduleDots, 4);
        // Version 0 lets the library choose the smallest symbol that fits. The error correction
        // level must match the one the document sends, or the modules would differ.
        QRcode *expected = QRcode_encodeString8bit(view->qrText.toLatin1().constData(), 0, QR_ECLEVEL_L);
        QVERIFY(expected);
        const int size = expected->width;
        QByteArray modules(qsizetype(size) * size, 0);
        // The lowest bit of each byte says whether the module is dark; the other bits describe its
        // role in the symbol and are masked off.
        for (qsizetype i = 0; i < modules.size(); ++i)
            modules[i] = static_cast<char>(expected->data[i] & 1);
        // Freed before the comparisons, because a failing QCOMPARE returns from the test at once.
        QRcode_free(expected);
        QCOMPARE(qr->qr.size, size);
        QCOMPARE(qr->qr.modules, modules);
        // Centred on the paper.
        QCOMPARE(qr->shift(), (lineDots - size * 4) / 2);
    }

    // Styles, justification and the paper's edge as a printer applies them.
    void printerRules_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("runs"); // x:text:bold/width/height per run, lines by |
        QTest::addColumn<int>("firstShift");
        // Four characters of 12 dots take 48, so the shift is 264. The literal is split because a
        // hex escape swallows the hex digits after it: "\x31ABCD" would be one escape.
        QTest::newRow("centred line moves as a whole") << B("\x1B\x61\x31" "ABCD\n") << "0:ABCD:0/1/1" << (576 - 48) / 2;
        QTest::newRow("right line") << B("\x1B\x61\x32" "AB\n") << "0:AB:0/1/1" << 576 - 24;
        QTest::newRow("placed text stays") << B("\x1B\x61\x31\x1B\x24\x10\x00" "AB\n") << "16:AB:0/1/1" << 0;
        // The command comes after A has been printed, so it does not move this line; A and B share
        // a style and stay one run.
        QTest::newRow("justification taken at the line's start")
            << B("A\x1B\x61\x31" "B\n") << "0:AB:0/1/1" << 0;
        // The double-width A takes 24 dots, so B starts at 24.
        QTest::newRow("ESC ! bold, double height and width")
            << B("\x1B\x21\x38" "A\x1B\x21\x00" "B\n") << "0:A:1/2/2 24:B:0/1/1" << 0;
        QTest::newRow("GS ! sizes") << B("\x1D\x21\x11" "A\x1D\x21\x00\x1B\x45\x01" "B\n") << "0:A:0/2/2 24:B:1/1/1" << 0;
        QTest::newRow("wraps at 48 columns") << QByteArray(50, 'x') + '\n' << QString("0:") + QString(48, 'x') + ":0/1/1|0:xx:0/1/1" << 0;
        // 40 02 is 0240 hex, or 576, one past the last dot, 575; the text stays at 0.
        QTest::newRow("position off the paper ignored") << B("\x1B\x24\x40\x02" "A\n") << "0:A:0/1/1" << 0;
        QTest::newRow("ESC @ back to defaults") << B("\x1B\x45\x01\x1B\x40" "A\n") << "0:A:0/1/1" << 0;
        QTest::newRow("latin-1 text, CR ignored") << B("Sal\xE3o\r\n") << "0:Salão:0/1/1" << 0;
    }
    void printerRules()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, runs);
        QFETCH(int, firstShift);
        const Paper paper = readPaper(bytes);
        QStringList lines;
        for (const PaperLine &line : paper.lines) {
            QStringList parts;
            for (const TextRun &r : line.runs)
                parts << QStringLiteral("%1:%2:%3/%4/%5").arg(r.x).arg(r.text).arg(int(r.bold)).arg(r.width).arg(r.height);
            lines << parts.join(u' ');
        }
        QCOMPARE(lines.join(u'|'), runs);
        // first() is reached only when the runs matched, so there is at least one line.
        QCOMPARE(paper.lines.first().shift(), firstShift);
        QCOMPARE(markers(paper), QString());
    }

    // Bytes no layout of ours sends: shown as markers where they came, the rest still read.
    void hostileStreams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("markers");
        QTest::addColumn<QString>("text");
        // Equal bytes in a row collapse into one marker with a count, so a long stream of zeros
        // does not yield a run for each byte.
        QTest::newRow("64 KiB of zeros") << QByteArray(64 * 1024, '\0') << "[00 x65536]" << "";
        QTest::newRow("zeros around text") << B("\0\0A\0B\n") << "[00 x2] [00]" << "A|B";
        QTest::newRow("unknown ESC") << B("A\x1Bq" "B\n") << "[ESC q]" << "A|B";
        QTest::newRow("unknown GS") << B("\x1D\x7A" "B\n") << "[GS z]" << "B";
        QTest::newRow("unknown FS") << B("\x1C\x26" "B\n") << "[FS &]" << "B";
        QTest::newRow("ESC at the end") << B("A\x1B") << "[incompleto: ESC]" << "A";
        QTest::newRow("position cut short") << B("A\x1B\x24\x10") << "[incompleto: ESC $]" << "A";
        // The length FF 00 announces 255 bytes but only 6 follow, so the rest of the stream goes
        // into the marker and none of it shows as text.
        QTest::newRow("QR function longer than the bytes") << B("\x1D(k\xFF\x00" "1P0abc")
                                                           << "[incompleto: GS ( k]" << "";
        // The length is valid, so the function is skipped whole and B is still read; 32 is the hex
        // code of its first data byte, "2".
        QTest::newRow("QR function of another symbol") << B("\x1D(k\x03\x00" "2A0" "B\n") << "[GS ( k 32]"
                                                       << "B";
        QTest::newRow("QR printed without data") << B("\x1D(k\x03\x00" "1Q0") << "[QR sem dados]" << "";
        // The byte after GS V is not consumed with the command but gets a marker of its own,
        // unlike the argument of ESC a below.
        QTest::newRow("unknown cut") << B("\x1DV\x07" "B\n") << "[GS V][07]" << "B";
        QTest::newRow("bad justification") << B("\x1B\x61\x07" "B\n") << "[ESC a 07]" << "B";
        QTest::newRow("DEL byte") << B("A\x7F" "B\n") << "[7F]" << "A|B";
    }
    void hostileStreams()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, markers);
        QFETCH(QString, text);
        const Paper paper = readPaper(bytes);
        // The fetched variables hide the helpers of the same name, so the helpers are called
        // through the global scope.
        QCOMPARE(::markers(paper), markers);
        QCOMPARE(::text(paper), text);
    }
};

QTEST_GUILESS_MAIN(TestEscposReader)
#include "test_escpos_reader.moc"
