// The receipt preview's image of the paper: the characters put on it from the font's cells and
// the QR modules written into it give the pixels the painter draws for the same paper (what a
// PDF copy is drawn with), for every document the layouts make and for styles and markers.
#include "core/printing/escpos_reading.h"
#include "printing/escpos/escpos_reader.h"
#include "printing/escpos/fiscal_document.h"
#include "printing/escpos/receipt_layout.h"
#include "services/xml_map_reader.h"
#include "views/printing/paper_painter.h"

#include <QPainter>
#include <QTest>

using namespace brisqa;
using namespace brisqa::escpos;

namespace {

using testing::B;
using testing::fixture;
using testing::printedAt;

QImage painted(const Paper &paper)
{
    QImage image(lineDots, std::max(1, paper.heightDots()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintPaper(p, paper);
    return image;
}

struct Difference {
    int dots = 0; // dots whose channels differ by more than the tolerance
    int worst = 0; // the largest difference of a channel
    QPoint first { -1, -1 };
};

Difference compare(const QImage &a, const QImage &b, int tolerance)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int diff = std::max({ std::abs(qRed(ra[x]) - qRed(rb[x])),
                std::abs(qGreen(ra[x]) - qGreen(rb[x])), std::abs(qBlue(ra[x]) - qBlue(rb[x])) });
            d.worst = std::max(d.worst, diff);
            if (diff > tolerance && d.dots++ == 0)
                d.first = QPoint(x, y);
        }
    }
    return d;
}

int darkDots(const QImage &image, const QRect &area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

} // namespace

class TestPaperPainter : public QObject
{
    Q_OBJECT

private slots:
    void imageIsWhatThePainterDraws_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        for (const char *name : { "fiscal/cfe-sat-pagamentos.xml", "fiscal/nfce_com_qrcode.xml" }) {
            const auto view = readFiscalDocument(fixture(QString::fromLatin1(name)));
            QVERIFY(view);
            QTest::newRow(name) << fiscalDocument(*view, printedAt);
        }
        QTest::newRow("receipt") << receiptDocument(
            xmlmap::read(fixture(QStringLiteral("printing/receipt.xml"))), printedAt);
        // Bold, double width and height side by side with plain text, right and centred lines,
        // characters beyond ASCII, and bytes no layout sends (markers, drawn in red; sizes up to 8).
        QTest::newRow("styles and markers") << B("\x1b@\x1b"
                                                 "a\x01\x1b!\x38TOTAL\x1b!\x00 R$ 12,50\n"
                                                 "\x1b"
                                                 "a\x02\x1d!\x11"
                                                 "A\xc7\xc3O\x1d!\x00 fim\n"
                                                 "\x1b"
                                                 "a\x00\x1bq\x07"
                                                 "depois\x01\x01\x01\n"
                                                 "Wj@_|gy\xe7\xe3\xe9\n"
                                                 "\x1d!\x33"
                                                 "BIG\x1d!\x70"
                                                 "W\n");
    }
    void imageIsWhatThePainterDraws()
    {
        QFETCH(QByteArray, bytes);
        const Paper paper = readPaper(bytes);
        QVERIFY(!paper.lines.isEmpty());
        const QImage image = paperImage(paper);
        const QImage reference = painted(paper);
        QCOMPARE(image.size(), reference.size());
        // Each glyph sits on a whole dot in both, so the edges of its ink round alike.
        const Difference d = compare(image, reference, 24);
        QVERIFY2(d.dots == 0,
            qPrintable(QStringLiteral("%1 dots differ (worst %2), the first at %3,%4")
                           .arg(d.dots)
                           .arg(d.worst)
                           .arg(d.first.x())
                           .arg(d.first.y())));
        QVERIFY(darkDots(image, image.rect()) > 0);
    }

    // Characters land in their 12-dot columns: ink under "X" at column 10 and at no other.
    void charactersLandInTheirColumns()
    {
        const Paper paper = readPaper(QByteArray("          X\n"));
        const QImage image = paperImage(paper);
        const int left = 10 * charDots;
        QVERIFY(darkDots(image, QRect(left, 0, charDots, lineFeedDots)) > 20);
        QCOMPARE(darkDots(image, QRect(0, 0, left - 1, image.height())), 0);
        QCOMPARE(
            darkDots(image, QRect(left + charDots + 1, 0, lineDots - left - charDots - 1, image.height())),
            0);
    }

    // The QR code's modules: each dark module a full square of dots, each light one white.
    void qrModulesAreSquaresOfDots()
    {
        const auto view = readFiscalDocument(fixture(QStringLiteral("fiscal/cfe-sat-pagamentos.xml")));
        QVERIFY(view);
        const Paper paper = readPaper(fiscalDocument(*view, printedAt));
        const QImage image = paperImage(paper);
        int top = 0;
        for (const PaperLine &line : paper.lines) {
            if (line.kind == PaperLine::Kind::Qr) {
                const QrSymbol &qr = line.qr;
                QVERIFY(qr.size > 20);
                const int left = line.shift();
                for (int r = 0; r < qr.size; ++r)
                    for (int c = 0; c < qr.size; ++c) {
                        const QRect module(
                            left + c * qr.moduleDots, top + r * qr.moduleDots, qr.moduleDots, qr.moduleDots);
                        const int dark = darkDots(image, module);
                        QCOMPARE(dark, qr.dark(r, c) ? qr.moduleDots * qr.moduleDots : 0);
                    }
                return;
            }
            top += line.heightDots();
        }
        QFAIL("no QR code on the extract");
    }
};

QTEST_MAIN(TestPaperPainter)
#include "test_paper_painter.moc"
