/*
 * Pins down the exact bytes that encodeText and Document produce, from single characters and style
 * changes to wrapped rows and QR codes. The byte tests call a fresh Document as a layout would and
 * compare bytes() with hand-written hex; the row tests go through rowBytes. Document sends a style
 * command only when the style changes, so the expected bytes depend on the earlier calls on the
 * same object. Text that cannot be encoded and rows that break the 12-column grid must throw
 * PrintError.
 */
#include "printing/escpos/escpos_document.h"
#include "printing/escpos/escpos_encoding.h"
#include "printing/escpos/print_error.h"

#include <QTest>

using namespace brisqa;
using namespace brisqa::escpos;

namespace {

QByteArray hex(const char *spaced)
{
    // Adjacent literals join without a blank, as "0A" "1B" gives "0A1B"; dropping the blanks makes
    // both spellings read alike.
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// A new Document counts as left, regular and normal width, so a plain first column gets only its
// position and FS . before the text.
QByteArray rowBytes(const QList<Column> &columns)
{
    Document d;
    d.row(columns);
    return d.bytes();
}

} // namespace

class TestEscPos : public QObject
{
    Q_OBJECT
private slots:
    void encodingReplacesAndRefuses()
    {
        // The quotes are not treated alike: » becomes a straight quote, while « goes out as its
        // Latin-1 byte AB.
        QCOMPARE(encodeText(QString::fromUtf8("d’água´ »x« a\u00A0b •ç")),
                 QByteArray("d'\xE1gua' \"x\xAB a b .\xE7"));
        QVERIFY_THROWS_EXCEPTION(PrintError, encodeText(QString::fromUtf8("R$ 5 €")));
        QVERIFY_THROWS_EXCEPTION(PrintError, encodeText(QString::fromUtf8("\U0001F600")));
        Document d;
        QVERIFY_THROWS_EXCEPTION(PrintError, d.qrCode(QString::fromUtf8("ok – no")));
    }

    void styleChangesOnlyWhereTheStyleDiffers()
    {
        Document d;
        d.textLine(QStringLiteral("A"), bold(Justify::Centre));
        d.textLine(QStringLiteral("B"), bold(Justify::Centre));
        d.raw(hex("1B 61 30")); // a raw block leaves the remembered style alone
        // Justification, bold and width all differ from the line before, so all three commands go
        // out. The rule line then restores justification and width but sends no ESC E, since bold
        // is already off.
        d.textLine(QStringLiteral("C"), Style{Justify::Right, false, 2});
        d.ruleLine();
        QCOMPARE(d.bytes(), hex("1B 24 00 00 1B 61 31 1B 45 01 1C 2E 41 0A"
                                "1B 24 00 00 1C 2E 42 0A"
                                "1C 2E 1B 61 30"
                                "1B 24 00 00 1B 61 32 1B 45 00 1D 21 10 1C 2E 43 0A"
                                "1B 24 00 00 1B 61 30 1D 21 00 1C 2E")
                     + QByteArray(48, '-') + "\n");
    }

    void resetAndCut()
    {
        Document d;
        d.textLine(QStringLiteral("A"), bold(Justify::Centre));
        d.cut();
        d.reset();
        d.textLine(QStringLiteral("A"), bold(Justify::Centre)); // the style is sent again
        // ESC @ clears the printer's style, so the document must forget its own too; otherwise the
        // second A would go out without its ESC a and ESC E.
        QCOMPARE(d.bytes(), hex("1B 24 00 00 1B 61 31 1B 45 01 1C 2E 41 0A"
                                "0A 0A 0A 0A 0A 1D 56 30 1B 40"
                                "1B 24 00 00 1B 61 31 1B 45 01 1C 2E 41 0A"));
    }

    // The expected values follow width * 4 / multiplier - 1, whatever the index: width 3 gives 12
    // - 1 = 11, and width 12 doubled gives 24 - 1 = 23.
    void capacities_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("multiplier");
        QTest::addColumn<int>("capacity");
        QTest::newRow("3 at 0") << 0 << 3 << 1 << 11;
        QTest::newRow("3 at 4") << 4 << 3 << 1 << 11;
        QTest::newRow("3 at 9") << 9 << 3 << 1 << 11;
        QTest::newRow("1 at 3") << 3 << 1 << 1 << 3;
        QTest::newRow("2 at 7") << 7 << 2 << 1 << 7;
        QTest::newRow("6 at 0") << 0 << 6 << 1 << 23;
        QTest::newRow("6 at 6") << 6 << 6 << 1 << 23;
        QTest::newRow("12 double") << 0 << 12 << 2 << 23;
        QTest::newRow("12 normal, not 48") << 0 << 12 << 1 << 47;
    }
    void capacities()
    {
        QFETCH(int, index);
        QFETCH(int, width);
        QFETCH(int, multiplier);
        QFETCH(int, capacity);
        QCOMPARE(Document::capacity(index, width, multiplier), capacity);
    }

    void fullColumnStaysOnOneLineOneMoreContinues()
    {
        const QString eleven = QStringLiteral("ABCDEFGHIJK");
        // The second column starts at 8F 00, low byte first, which is dot 143.
        QCOMPARE(rowBytes({{eleven, 3, plain()}, {QStringLiteral("x"), 9, plain()}}),
                 hex("1B 24 00 00 1C 2E") + eleven.toLatin1() + hex("1B 24 8F 00 1C 2E 78 0A"));
        // One byte more: "L" goes to the same column of a continuation row, the other column
        // of that row is empty but still positioned.
        QCOMPARE(rowBytes({{eleven + u'L', 3, plain()}, {QStringLiteral("x"), 9, plain()}}),
                 hex("1B 24 00 00 1C 2E") + eleven.toLatin1() + hex("1B 24 8F 00 1C 2E 78 0A"
                                                                  "1B 24 00 00 1C 2E 4C 1B 24 8F 00 1C 2E 0A"));
        // Full width: 47 characters at normal width, 23 at double width.
        const QString wide(48, u'W');
        QCOMPARE(rowBytes({{wide, 12, plain()}}),
                 hex("1B 24 00 00 1C 2E") + QByteArray(47, 'W') + hex("0A 1B 24 00 00 1C 2E 57 0A"));
        // The 24th character wraps. Its row repeats the position and FS . but no style command,
        // because the style is still in force.
        QCOMPARE(rowBytes({{wide.left(24), 12, bold(Justify::Centre, 2)}}),
                 hex("1B 24 00 00 1B 61 31 1B 45 01 1D 21 10 1C 2E") + QByteArray(23, 'W')
                     + hex("0A 1B 24 00 00 1C 2E 57 0A"));
    }

    void positionsOfAlignedColumns()
    {
        // Right, width 3 at grid index 9, 8 characters: 575 - 5 - 96 = 474.
        const QByteArray right = rowBytes({{QString(), 9, plain()}, {QStringLiteral("R$ 25,00"), 3, plain(Justify::Right)}});
        QVERIFY(right.startsWith(hex("1B 24 00 00 1C 2E")));
        // The first 6 bytes belong to the empty column. DA 01 is 218 + 256 = 474.
        QCOMPARE(right.mid(6), hex("1B 24 DA 01 1B 61 32 1C 2E") + "R$ 25,00\n");
        // Centre, width 1 at index 3, 3 characters: 143 + 21.5 - 18 = 146.5, half away from 0.
        const QByteArray centre = rowBytes({{QString(), 3, plain()}, {QStringLiteral("QTD"), 1, plain(Justify::Centre)},
                                            {QString(), 8, plain()}});
        QVERIFY(centre.contains(hex("1B 24 93 00 1B 61 31 1C 2E") + "QTD"));
    }

    void rowWidthsAreChecked()
    {
        try {
            rowBytes({{QStringLiteral("a"), 6, plain()}, {QStringLiteral("b"), 5, plain()}});
            QFAIL("a row of 11 was accepted");
        } catch (const PrintError &e) {
            QCOMPARE(e.message(), QStringLiteral("Total columns width must be equal to 12"));
        }
        try {
            // 13 and -1 add up to 12, so the sum alone would let this row through; only the check
            // of each width catches it.
            rowBytes({{QStringLiteral("a"), 13, plain()}, {QStringLiteral("b"), -1, plain()}});
            QFAIL("a width of 13 was accepted");
        } catch (const PrintError &e) {
            QCOMPARE(e.message(), QStringLiteral("Column width must be between 1..12"));
        }
    }

    void qrCode()
    {
        Document d;
        d.qrCode(QStringLiteral("abc"));
        // The length bytes count the data plus 3, so "abc" gives 06 00.
        QCOMPARE(d.bytes(), hex("1B 61 31 1C 2E"
                                "1D 28 6B 03 00 31 43 04"
                                "1D 28 6B 03 00 31 45 30"
                                "1D 28 6B 06 00 31 50 30 61 62 63"
                                "1D 28 6B 03 00 31 52 30"
                                "1D 28 6B 03 00 31 51 30"));
        Document big;
        big.textLine(QStringLiteral("x"), bold(Justify::Centre));
        big.qrCode(QString(300, u'q'));
        // The text line takes 14 bytes. Centring is already in force, so only bold is switched off
        // before the QR functions. 300 characters plus 3 make 303, or 012F hex, sent as 2F 01.
        QCOMPARE(big.bytes().mid(14, 5 + 8 + 8 + 8), hex("1B 45 00 1C 2E"
                                                           "1D 28 6B 03 00 31 43 04"
                                                           "1D 28 6B 03 00 31 45 30"
                                                           "1D 28 6B 2F 01 31 50 30"));
    }
};

QTEST_GUILESS_MAIN(TestEscPos)
#include "test_escpos.moc"
