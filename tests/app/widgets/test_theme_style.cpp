#include "shell/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace brisqa;

namespace {

// Fusion, noting the palette of every drawing it is asked for.
class RecordingStyle : public QProxyStyle
{
public:
    RecordingStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    { }

    struct Drawing {
        const QWidget *widget;
        QPalette palette;
    };
    mutable QList<Drawing> drawings;

    void drawPrimitive(
        PrimitiveElement e, const QStyleOption *o, QPainter *p, const QWidget *w) const override
    {
        note(o, w);
        QProxyStyle::drawPrimitive(e, o, p, w);
    }
    void drawControl(ControlElement e, const QStyleOption *o, QPainter *p, const QWidget *w) const override
    {
        note(o, w);
        QProxyStyle::drawControl(e, o, p, w);
    }
    void drawComplexControl(
        ComplexControl c, const QStyleOptionComplex *o, QPainter *p, const QWidget *w) const override
    {
        note(o, w);
        QProxyStyle::drawComplexControl(c, o, p, w);
    }

private:
    void note(const QStyleOption *o, const QWidget *w) const
    {
        if (o && w)
            drawings.append({ w, o->palette });
    }
};

// Controls the client's style leaves to the platform's, whose pictures the platform's style
// keeps: a button, a drop-down, a line edit, a check box, a frame.
std::unique_ptr<QWidget> plainControls()
{
    auto w = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(w.get());
    layout->addWidget(new QPushButton(QStringLiteral("Salvar")));
    auto *combo = new QComboBox;
    combo->addItem(QStringLiteral("Todos os Vendedores"));
    layout->addWidget(combo);
    layout->addWidget(new QLineEdit(QStringLiteral("Carla")));
    layout->addWidget(new QCheckBox(QStringLiteral("Ativo")));
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumSize(40, 40);
    layout->addWidget(frame);
    w->resize(700, 80);
    return w;
}

// A small screen: the plain controls, a table with its header, and a button with colours of
// its own.
std::unique_ptr<QWidget> screen(QPushButton **ownColours = nullptr)
{
    auto w = plainControls();
    auto *table = new QTableView;
    auto *model = new QStandardItemModel(3, 3, table);
    model->setHorizontalHeaderLabels(
        { QStringLiteral("#"), QStringLiteral("Cliente"), QStringLiteral("Total") });
    table->setModel(model);
    w->layout()->addWidget(table);
    auto *red = new QPushButton(QStringLiteral("Excluir"));
    QPalette own = red->palette();
    own.setColor(QPalette::Button, Qt::red);
    red->setPalette(own);
    w->layout()->addWidget(red);
    if (ownColours)
        *ownColours = red;
    w->resize(900, 200);
    return w;
}

} // namespace

class ThemeStyleTest : public QObject
{
    Q_OBJECT

private slots:
    // Every widget drawn with the brand palette hands the style the application's palette
    // itself (one cache key for all), screen after screen, so that the style's kept pictures
    // serve every new screen; a widget with colours of its own keeps them.
    void newScreensDrawWithTheApplicationsPalette()
    {
        auto *recording = new RecordingStyle;
        qApp->setStyle(theme::clientStyle(recording));
        theme::apply(*qApp);
        QCOMPARE(
            qobject_cast<QProxyStyle *>(qApp->style())->baseStyle(), recording); // applied again, not nested
        const qint64 appKey = qApp->palette().cacheKey();

        for (int round = 0; round < 2; ++round) {
            QPushButton *red = nullptr;
            auto w = screen(&red);
            recording->drawings.clear();
            w->grab();
            QVERIFY(recording->drawings.size() > 5);
            int shared = 0;
            for (const RecordingStyle::Drawing &d : std::as_const(recording->drawings)) {
                if (d.widget == red) {
                    QCOMPARE(d.palette.color(QPalette::Button), QColor(Qt::red));
                    QVERIFY(d.palette.cacheKey() != appKey);
                } else if (d.palette == qApp->palette()) {
                    QCOMPARE(d.palette.cacheKey(), appKey);
                    ++shared;
                }
            }
            QVERIFY(shared > 5);
        }
    }

    // Handing over the application's palette draws exactly what each widget's own copy draws.
    void drawsWhatTheWidgetsCopyDraws()
    {
        qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        theme::apply(*qApp);
        const QImage shared = plainControls()->grab().toImage();
        const QPalette brand = qApp->palette();
        qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        qApp->setPalette(brand);
        const QImage own = plainControls()->grab().toImage();
        QCOMPARE(own.size(), shared.size());
        QVERIFY(own == shared);
    }

    // Table headers in the brand colour with white labels in the heavier weight and 6 points of
    // padding; plain tables without a frame and with light grid lines; no stylesheet on the
    // application or on the tables.
    void headersAndPlainTables()
    {
        qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        theme::apply(*qApp);
        QTableView table;
        auto *model = new QStandardItemModel(2, 2, &table);
        model->setHorizontalHeaderLabels({ QStringLiteral("Cliente"), QStringLiteral("Total") });
        table.setModel(model);
        table.setProperty("variant", QStringLiteral("plain"));
        table.resize(300, 150);
        const QImage picture = table.grab().toImage();
        QCOMPARE(qApp->styleSheet(), QString());
        QCOMPARE(table.styleSheet(), QString());
        QCOMPARE(table.frameShape(), QFrame::NoFrame);
        QCOMPARE(QRgb(table.style()->styleHint(QStyle::SH_Table_GridLineColor, nullptr, &table)),
            qRgb(0xE0, 0xE0, 0xE0));

        QHeaderView *header = table.horizontalHeader();
        QFont bold = header->font();
        bold.setWeight(QFont::DemiBold);
        const int margin = table.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        QCOMPARE(header->sizeHint().height(), QFontMetrics(bold).height() + 2 * margin + 12);
        const QPoint origin = header->mapTo(&table, QPoint(0, 0));
        const QRect first(origin + QPoint(header->sectionViewportPosition(0), 0),
            QSize(header->sectionSize(0), header->height()));
        // The section is the brand colour but for its label, which is white.
        int brand = 0, white = 0;
        for (int y = first.top(); y <= first.bottom(); ++y) {
            for (int x = first.left(); x <= first.right(); ++x) {
                const QRgb c = picture.pixel(x, y);
                brand += c == theme::primary;
                white += qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
            }
        }
        QVERIFY2(brand > first.width() * first.height() * 3 / 4, qPrintable(QString::number(brand)));
        QVERIFY(white > 10);
        // A table that is not plain keeps its frame.
        QTableView framed;
        framed.setModel(model);
        framed.grab();
        QVERIFY(framed.frameShape() != QFrame::NoFrame);
    }

    // A button's variant is drawn by the style, with its weight, outline and focus; a title's
    // variant brings its own stylesheet; a change of variant changes the look.
    void variantsCarryTheirStyleSheet()
    {
        qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        theme::apply(*qApp);
        QWidget window; // white, from the palette
        window.setAutoFillBackground(true);
        window.resize(140, 60);
        auto *button = new QPushButton(QStringLiteral("Nova"), &window);
        button->setGeometry(10, 10, 120, 40);
        theme::setVariant(button, "raised");
        QVERIFY(button->styleSheet().isEmpty()); // drawn by the style
        QCOMPARE(button->font().weight(), QFont::DemiBold);
        QCOMPARE(window.grab().toImage().pixel(20, 30), theme::primary);
        theme::setVariant(button, "outlined");
        QCOMPARE(window.grab().toImage().pixel(20, 30), qRgb(0xFF, 0xFF, 0xFF));
        QCOMPARE(window.grab().toImage().pixel(10, 30), qRgb(0x21, 0x96, 0xF3)); // its border
        QCOMPARE(button->font().weight(), QFont::Normal);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(window.grab().toImage().pixel(10, 30), qRgb(0x21, 0x96, 0xF3)); // thicker
        QCOMPARE(window.grab().toImage().pixel(11, 30), qRgb(0x21, 0x96, 0xF3));
        button->setEnabled(false);
        QCOMPARE(window.grab().toImage().pixel(10, 30), qRgb(0xBD, 0xBD, 0xBD));
        QLabel title(QStringLiteral("Pagamento"));
        theme::setVariant(&title, "dialogTitle");
        QCOMPARE(title.styleSheet(), theme::variantStyleSheet(QStringLiteral("dialogTitle")));
        title.ensurePolished();
        QCOMPARE(title.font().pointSize(), 18);
        QVERIFY(theme::variantStyleSheet(QStringLiteral("plain")).isEmpty());
    }
};

QTEST_MAIN(ThemeStyleTest)
#include "test_theme_style.moc"
