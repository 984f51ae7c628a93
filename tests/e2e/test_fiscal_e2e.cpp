// The fiscal flows from the client to the devices and the local back end: a CF-e issued by the
// emulated SAT, reported to the sandbox and printed to a CUPS queue; an NFC-e issued by the
// sandbox and printed; a report the sandbox refuses; and a SAT that refuses or takes its time.
#include "sandbox/sandbox_fixture.h"

#include "app/views/shell_rig.h"
#include "controllers/receipt_printing.h"
#include "controllers/sales_controller.h"
#include "core/printing/escpos_reading.h"
#include "models/sale_cart.h"
#include "printing/escpos/fiscal_document.h"
#include "printing/escpos/receipt_layout.h"
#include "printing/printer_controller.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "services/cupom_service.h"
#include "services/network_service.h"
#include "services/session_store.h"
#include "services/xml_map_reader.h"
#include "shell/app_context.h"
#include "shell/brisqa_pdv.h"
#include "support/cups_queue.h"
#include "support/scratch_settings.h"
#include "support/task_outcome.h"
#include "views/printing/receipt_preview_dialog.h"
#include "views/sales/sales_modal.h"
#include "views/sales/sales_page.h"
#include "widgets/busy_card.h"
#include "widgets/message_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace brisqa;
using namespace brisqa::test;
using brisqa::sandbox::testing::Served;

namespace {

constexpr qint64 kSaoPaulo = 1;
constexpr qint64 kRio = 2;
// ESC p 0 13 125: the cash drawer's pulse, 26 ms on, 250 ms off.
const QByteArray kDrawerPulse("\x1B\x70\x00\x0D\x7D", 5);

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The client against a sandbox, signed in to one of its companies, with a SAT library of the
// test's choice, its own folder of fiscal copies and a CUPS queue of its own.
struct FiscalRig {
    explicit FiscalRig(qint64 company, const char *satLibrary = BRISQA_SAT_EMULATOR_PATH)
        : settings(withService(served.port()))
        , api(store, settings)
        , network(false)
        , context { settings, store, api, network }
        , root(context)
        , queue(QStringLiteral("BRISQA_FISCAL_E2E"))
    {
        QDir(dir.path()).mkpath(QStringLiteral("dlls"));
        QFile::copy(QString::fromUtf8(satLibrary), dir.filePath(QStringLiteral("dlls/SAT_EMULADOR.so")));
        context.satLibraryFolder = dir.filePath(QStringLiteral("dlls"));
        context.fiscalCopiesFolder = dir.filePath(QStringLiteral("copies"));
        context.receiptPrinter = queue.name();
        root.start();
        root.window()->resize(1024, 768);
        QObject::connect(
            root.navigator(), &Navigator::messageShown, [this](const QString &t) { messages << t; });
        signedIn = outcomeOf(api.signin(QStringLiteral("ana@brisqa.test"), QStringLiteral("demo1234"))).ok();
        store.setCompanyIdAndSelect(company);
        if (company != kSaoPaulo)
            signedIn = signedIn && outcomeOf(api.postChangeCompany(company)).ok();
    }

    static Settings withService(int port)
    {
        Settings s = Settings::defaults();
        s.serviceBaseAddress = QStringLiteral("http://127.0.0.1:%1").arg(port);
        s.requestTimeoutSeconds = 30;
        return s;
    }

    // A sale of one unit of the first product, paid in cash, in the company's open cashier.
    // A sale of one unit of the catalogue's product number `product`, paid in cash.
    std::optional<qint64> recordSale(int product = 0)
    {
        // No open cashier is answered as a failure of the check: open one then.
        auto check = outcomeOf(api.checkCashier());
        if (!check.ok() || check.value->isEmpty() || check.value->first().id == -1) {
            const auto opened = outcomeOf(api.postNewCashier(Money::fromCents(10000)));
            if (!opened.ok()) {
                qWarning("No cashier opened: %s", qPrintable(opened.describe()));
                return std::nullopt;
            }
            check = outcomeOf(api.checkCashier());
            if (!check.ok() || check.value->isEmpty())
                return std::nullopt;
        }
        const auto products = outcomeOf(api.getProducts());
        const auto methods = outcomeOf(api.getPayment());
        if (!products.ok() || products.value->isEmpty() || !methods.ok() || methods.value->isEmpty()) {
            qWarning("No catalogue: %s %s", qPrintable(products.describe()), qPrintable(methods.describe()));
            return std::nullopt;
        }
        if (product >= products.value->size())
            return std::nullopt;
        const Product &p = products.value->at(product);
        qint64 cash = *methods.value->first().id;
        for (const Payment &m : *methods.value)
            if (m.name == QLatin1String("Dinheiro"))
                cash = *m.id;
        const Money price = Money::fromDecimalText(p.price.value_or(QString())).value_or(Money());
        const JsonNode line = JsonNode::object({ { QStringLiteral("item_type"), QStringLiteral("Product") },
            { QStringLiteral("item_id"), *p.id }, { QStringLiteral("price"), price.toJson() },
            { QStringLiteral("qty"), 1.0 }, { QStringLiteral("discount"), 0.0 },
            { QStringLiteral("subtotal"), price.toJson() } });
        const JsonNode payment = JsonNode::object({ { QStringLiteral("company_payment_method_id"), cash },
            { QStringLiteral("amount"), price.toJson() }, { QStringLiteral("change"), 0 },
            { QStringLiteral("parcels"), QStringLiteral(" ") } });
        const auto posted = outcomeOf(api.postSales(std::nullopt, price, price, Money(),
            *check.value->first().id, *store.operatorId(), { line }, { payment }));
        if (!posted.ok()) {
            qWarning("The sale was not recorded: %s", qPrintable(posted.describe()));
            return std::nullopt;
        }
        return store.idXml();
    }

    // "EMITIR NFE" for the sale: the flow runs on its own, as it does from the screens.
    void issue(qint64 saleId)
    {
        startDetachedFlow(root.navigator(), new SalesController(context),
            [saleId](SalesController *c) { return c->emitNfe(saleId); });
    }

    // A sale of one unit of `product` paid on the screens with `method`; the sale screen it
    // was made on (nullptr when the payment could not be finished).
    SalesPage *payOnScreens(const Product &p, const QString &method)
    {
        auto *page = new SalesPage(context);
        root.navigator()->replaceAll(page);
        if (!QTest::qWaitFor([page] { return page->cashierCheckId().value_or(-1) > 0; }, 10000))
            return nullptr;
        page->cart()->addRow(*p.name, Quantity::units(1), *Money::fromDecimalText(*p.price), *p.id,
            QStringLiteral("Product"), Quantity::fromDouble(p.available.value_or(1)), false);
        page->openPayment();
        auto *modal = qobject_cast<SalesModal *>(root.navigator()->top());
        if (!modal || !QTest::qWaitFor([&] { return modal->methodButton(method) != nullptr; }, 10000))
            return nullptr;
        QTest::mouseClick(modal->methodButton(method), Qt::LeftButton);
        if (!modal->finishButton()->isEnabled())
            return nullptr;
        QTest::mouseClick(modal->finishButton(), Qt::LeftButton);
        return page;
    }

    bool waitForMessage(const QString &text, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return messages.contains(text); }, timeoutMs);
    }

    // The emulated SAT's last coupon number.
    QString lastCouponNumber() const
    {
        QFile f(dir.filePath(QStringLiteral("dlls/SAT_EMULADOR.estado")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("ultimo_ncfe=(\\d+)")).match(QString::fromUtf8(f.readAll()));
        return m.captured(1);
    }

    QString keptCoupon(qint64 saleId) const
    {
        QFile f(dir.filePath(QStringLiteral("copies/sale_%1_cfe_autorizado.xml").arg(saleId)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The printed job equals what the layout makes of the document's XML (at the printed moment).
    void checkPrinted(const QString &xml)
    {
        const QByteArray job = queue.nextJob();
        QVERIFY(!job.isEmpty());
        const auto view = PrinterController::parseXml(xml);
        QVERIFY(view);
        QDateTime moment;
        for (const QString &line : testing::printedLines(job))
            if (line.startsWith(QStringLiteral("Data: ")))
                moment = QDateTime::fromString(line.mid(6), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        QCOMPARE(job, escpos::fiscalDocument(*view, moment));
    }

    QTemporaryDir dir;
    ScratchUserSettings userSettings;
    Served served;
    Settings settings;
    SessionStore store;
    ApiService api;
    NetworkService network;
    AppContext context;
    BrisqaPDV root;
    testing::CupsQueue queue;
    QStringList messages;
    bool signedIn = false;
};

} // namespace

class FiscalEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const QString why = testing::CupsQueue::ensureScheduler(); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no CUPS scheduler: ") + why));
    }

    // São Paulo: the SAT issues, the sandbox keeps the access key, the extract is printed; a
    // second issue of the sale reports and prints the same coupon without a new one.
    void couponIssuedReportedAndPrinted()
    {
        FiscalRig rig(kSaoPaulo);
        QVERIFY(rig.signedIn);
        QVERIFY(rig.queue.create().isEmpty());
        const std::optional<qint64> saleId = rig.recordSale();
        QVERIFY(saleId);
        rig.issue(*saleId);
        QVERIFY(rig.waitForMessage(QStringLiteral("Cupom Fiscal impresso com sucesso.")));
        QVERIFY(rig.messages.contains(QStringLiteral("Cupom Fiscal Emitido com sucesso")));
        QVERIFY(rig.messages.contains(QStringLiteral("Cupom Fiscal Sincronizado com sucesso")));
        const QString kept = rig.keptCoupon(*saleId);
        QVERIFY(!kept.isEmpty());
        rig.checkPrinted(kept);

        const auto sale = outcomeOf(rig.api.getSale(*saleId));
        QVERIFY2(sale.ok(), qPrintable(sale.describe()));
        QVERIFY(sale.value->accessKey);
        QCOMPARE(sale.value->accessKey->size(), 44); // "chaveConsulta" without its "CFe"
        QVERIFY(kept.contains(QStringLiteral("Id=\"CFe") + *sale.value->accessKey + QLatin1Char('"')));

        const QString number = rig.lastCouponNumber();
        QVERIFY(!number.isEmpty());
        rig.messages.clear();
        rig.issue(*saleId);
        QVERIFY(rig.waitForMessage(QStringLiteral("Cupom Fiscal impresso com sucesso.")));
        QVERIFY(!rig.messages.contains(QStringLiteral("Cupom Fiscal Emitido com sucesso")));
        QCOMPARE(rig.lastCouponNumber(), number);
        rig.checkPrinted(kept);
    }

    // The coupon kept under a sale's id was issued for another sale (the back end gave the id
    // again after its numbering started over): it is kept aside, not reported or printed for
    // this sale, and this sale gets its own coupon.
    void keptCouponOfAnotherSaleIsNotReused()
    {
        FiscalRig rig(kSaoPaulo);
        QVERIFY(rig.signedIn);
        QVERIFY(rig.queue.create().isEmpty());
        const std::optional<qint64> first = rig.recordSale(0);
        QVERIFY(first);
        rig.issue(*first);
        QVERIFY(rig.waitForMessage(QStringLiteral("Cupom Fiscal impresso com sucesso.")));
        const QString firstCoupon = rig.keptCoupon(*first);
        QVERIFY(!firstCoupon.isEmpty());
        QVERIFY(!rig.queue.nextJob().isEmpty());

        const std::optional<qint64> second = rig.recordSale(1);
        QVERIFY(second);
        QDir copies(rig.dir.filePath(QStringLiteral("copies")));
        for (const QString &name :
            { QStringLiteral("sale_%1_cfe_autorizado.xml"), QStringLiteral("sale_%1_cfe.xml") })
            QVERIFY(QFile::copy(copies.filePath(name.arg(*first)), copies.filePath(name.arg(*second))));
        const QString number = rig.lastCouponNumber();
        rig.messages.clear();
        rig.issue(*second);
        QVERIFY(rig.waitForMessage(QStringLiteral("Cupom Fiscal impresso com sucesso.")));
        QVERIFY(rig.messages.contains(QStringLiteral("Cupom Fiscal Emitido com sucesso")));
        QVERIFY(rig.lastCouponNumber() != number);
        const QString secondCoupon = rig.keptCoupon(*second);
        QVERIFY(!secondCoupon.isEmpty() && secondCoupon != firstCoupon);
        rig.checkPrinted(secondCoupon);
        const QStringList aside = copies.entryList(
            { QStringLiteral("sale_%1_cfe_autorizado-outra-venda-*.xml").arg(*second) }, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile keptAside(copies.filePath(aside.first()));
        QVERIFY(keptAside.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(keptAside.readAll()), firstCoupon);
    }

    // The sandbox refuses the report (it holds another key for the sale): the coupon is printed
    // all the same, the bar says it is not synchronised, and issuing again issues nothing new.
    void refusedReportStillPrintsAndNeverIssuesTwice()
    {
        FiscalRig rig(kSaoPaulo);
        QVERIFY(rig.signedIn);
        QVERIFY(rig.queue.create().isEmpty());
        const std::optional<qint64> saleId = rig.recordSale();
        QVERIFY(saleId);
        Sale other;
        other.id = saleId;
        other.accessKey = QString(44, QLatin1Char('1'));
        other.authorizationXml = QStringLiteral("<CFe/>");
        other.invoiceNumber = QStringLiteral("1");
        other.invoiceSerie = QStringLiteral("1");
        other.emissionAt = QDateTime::currentDateTime();
        QVERIFY(outcomeOf(rig.api.postIssueCfe(other)).ok());

        rig.issue(*saleId);
        // A second press while the first issue runs does nothing.
        rig.issue(*saleId);
        QVERIFY(rig.waitForMessage(QStringLiteral("Cupom Fiscal impresso com sucesso.")));
        QVERIFY(rig.messages.contains(QStringLiteral("Cupom Fiscal não sincronizado")));
        QCOMPARE(rig.messages.count(QStringLiteral("Cupom Fiscal Emitido com sucesso")), 1);
        const QString kept = rig.keptCoupon(*saleId);
        rig.checkPrinted(kept);
        QCOMPARE(rig.queue.nextJob(1500), QByteArray()); // printed once

        const QString number = rig.lastCouponNumber();
        rig.messages.clear();
        rig.issue(*saleId);
        QVERIFY(rig.waitForMessage(QStringLiteral("Cupom Fiscal impresso com sucesso.")));
        QVERIFY(rig.messages.contains(QStringLiteral("Cupom Fiscal não sincronizado")));
        QCOMPARE(rig.lastCouponNumber(), number);
        rig.checkPrinted(kept);
    }

    // Outside São Paulo the sandbox issues the NFC-e, which is printed.
    void nfceIssuedByTheServiceAndPrinted()
    {
        FiscalRig rig(kRio);
        QVERIFY(rig.signedIn);
        QVERIFY(rig.queue.create().isEmpty());
        const std::optional<qint64> saleId = rig.recordSale();
        QVERIFY(saleId);
        rig.issue(*saleId);
        QVERIFY(rig.waitForMessage(QStringLiteral("Cupom Fiscal impresso com sucesso.")));
        QVERIFY(!rig.messages.contains(QStringLiteral("Cupom Fiscal Emitido com sucesso"))); // no SAT here
        QFile copy(rig.dir.filePath(QStringLiteral("copies/sale_%1_cfe.xml").arg(*saleId)));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        rig.checkPrinted(QString::fromUtf8(copy.readAll()));
    }

    // A sale paid on the screens of a company that issues by itself: the coupon is issued,
    // reported and printed with no further press, and a new sale screen follows.
    void paidSaleIssuesByItself()
    {
        FiscalRig rig(kSaoPaulo);
        QVERIFY(rig.signedIn);
        QVERIFY(rig.queue.create().isEmpty());
        QVERIFY(rig.store.company() && rig.store.company()->autoIssue == true);
        QVERIFY(rig.recordSale()); // opens the cashier
        const std::optional<qint64> before = rig.store.idXml();
        const auto products = outcomeOf(rig.api.getProducts());
        QVERIFY(products.ok() && !products.value->isEmpty());
        const Product &p = products.value->first();

        SalesPage *page = rig.payOnScreens(p, QStringLiteral("Dinheiro"));
        QVERIFY(page);
        // Paid in cash: the drawer opens once the sale is recorded, its pulse the first job.
        QVERIFY(rig.waitForMessage(QStringLiteral("Gaveta aberta")));
        QCOMPARE(rig.queue.nextJob(), kDrawerPulse);

        QVERIFY(rig.waitForMessage(QStringLiteral("Cupom Fiscal impresso com sucesso.")));
        const std::optional<qint64> saleId = rig.store.idXml();
        QVERIFY(saleId && saleId != before);
        rig.checkPrinted(rig.keptCoupon(*saleId));
        const auto sale = outcomeOf(rig.api.getSale(*saleId));
        QVERIFY(sale.ok() && sale.value->accessKey && sale.value->accessKey->size() == 44);
        QVERIFY(QTest::qWaitFor([&] { return SalesPage::current() && SalesPage::current() != page; }, 10000));
    }

    // Paid by card only: the extract is the one job, the drawer stays shut.
    void cardSaleLeavesTheDrawerShut()
    {
        FiscalRig rig(kSaoPaulo);
        QVERIFY(rig.signedIn);
        QVERIFY(rig.queue.create().isEmpty());
        QVERIFY(rig.recordSale()); // opens the cashier
        const auto products = outcomeOf(rig.api.getProducts());
        QVERIFY(products.ok() && !products.value->isEmpty());
        QVERIFY(rig.payOnScreens(products.value->first(), QStringLiteral("Cartão de Débito")));
        QVERIFY(rig.waitForMessage(QStringLiteral("Cupom Fiscal impresso com sucesso.")));
        rig.checkPrinted(rig.keptCoupon(*rig.store.idXml()));
        QCOMPARE(rig.queue.nextJob(1500), QByteArray());
        QVERIFY(!rig.messages.contains(QStringLiteral("Gaveta aberta")));
    }

    // With the preview printer, the extract issued after a sale stays on screen past the move
    // to a new sale (which waits until the operator has closed it).
    void previewOfASaleStaysUntilClosed()
    {
        FiscalRig rig(kSaoPaulo);
        QVERIFY(rig.signedIn);
        rig.context.receiptPrinter = QString::fromLatin1(Settings::previewPrinter);
        QVERIFY(rig.recordSale()); // opens the cashier
        const auto products = outcomeOf(rig.api.getProducts());
        QVERIFY(products.ok() && !products.value->isEmpty());
        QPointer<SalesPage> page
            = rig.payOnScreens(products.value->first(), QStringLiteral("Cartão de Débito"));
        QVERIFY(page);
        QVERIFY(QTest::qWaitFor(
            [&] { return qobject_cast<ReceiptPreviewDialog *>(rig.root.navigator()->top()); }, 20000));
        auto *preview = qobject_cast<ReceiptPreviewDialog *>(rig.root.navigator()->top());
        QTest::qWait(2500); // past the move to a new sale
        QCOMPARE(rig.root.navigator()->top(), preview);
        QVERIFY(page);
        // Closed with Enter, the next sale follows: a new sale screen alone, the old one gone.
        QTRY_VERIFY(QApplication::focusWidget() && preview->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!page, 5000);
        QTRY_COMPARE(rig.root.navigator()->depth(), 1);
        QVERIFY(SalesPage::current());
    }

    // The preview printer: the issued CF-e's extract on screen as the printer would print it,
    // its PDF copy, the reprint of it, and the drawer that needs no printer.
    void previewShowsTheExtract()
    {
        FiscalRig rig(kSaoPaulo);
        QVERIFY(rig.signedIn);
        rig.context.receiptPrinter = QString::fromLatin1(Settings::previewPrinter);
        QVERIFY(!QCoro::waitFor(reprintLastDocument(rig.context)));
        QVERIFY(rig.messages.contains(QStringLiteral("Nenhum documento impresso")));

        const std::optional<qint64> saleId = rig.recordSale();
        QVERIFY(saleId);
        rig.issue(*saleId);
        QVERIFY(rig.waitForMessage(QStringLiteral("Cupom Fiscal impresso com sucesso.")));
        auto *preview = qobject_cast<ReceiptPreviewDialog *>(rig.root.navigator()->top());
        QVERIFY(preview);
        render(preview, "receipt_preview");
        QCOMPARE(preview->job().saleId, *saleId);
        QCOMPARE(preview->job().document, QStringLiteral("cfe"));

        // The paper is the extract its layout lays out from the kept coupon, line for line.
        const auto view = PrinterController::parseXml(rig.keptCoupon(*saleId));
        QVERIFY(view);
        QDateTime moment;
        QList<escpos::PaperLine> read = preview->paper().lines;
        for (escpos::PaperLine &line : read) {
            for (const escpos::TextRun &run : line.runs)
                if (run.text.startsWith(QStringLiteral("Data: ")))
                    moment = QDateTime::fromString(run.text.mid(6), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            line.qr.size = 0;
            line.qr.modules.clear();
        }
        QVERIFY(moment.isValid());
        QList<escpos::PaperLine> laid;
        QCOMPARE(preview->job().bytes, escpos::fiscalDocument(*view, moment, &laid));
        QVERIFY(read == laid);

        // "Salvar PDF" into a folder picked without blocking: the PDF's text holds the key.
        QTemporaryDir out;
        QTest::mouseClick(preview->findChild<QPushButton *>(QStringLiteral("savePdf")), Qt::LeftButton);
        QFileDialog *folder = preview->folderDialog();
        QVERIFY(folder && folder->isVisible());
        emit folder->fileSelected(out.path()); // the operator's choice of folder
        folder->close();
        const QString pdf = out.filePath(QStringLiteral("venda-%1-cfe.pdf").arg(*saleId));
        QVERIFY(QFileInfo::exists(pdf));
        QVERIFY(rig.messages.contains(QStringLiteral("PDF salvo em ") + QDir::toNativeSeparators(pdf)));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
        QVERIFY(text.waitForFinished(10000));
        QCOMPARE(text.exitCode(), 0);
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(QString(words).remove(QRegularExpression(QStringLiteral("\\s"))).contains(view->accessKey),
            qPrintable(words));
        QVERIFY(words.contains(QStringLiteral("CHAVE DE ACESSO DA NOTA FISCAL")));

        // "REIMPRIMIR": the same bytes again.
        preview->accept();
        QVERIFY(QCoro::waitFor(reprintLastDocument(rig.context)));
        auto *again = qobject_cast<ReceiptPreviewDialog *>(rig.root.navigator()->top());
        QVERIFY(again && again != preview);
        QCOMPARE(again->job().bytes, preview->job().bytes);
        QCOMPARE(again->job().saleId, *saleId);

        // The drawer with the preview printer: said, nothing sent; a printer that is not there
        // gives its own error and no "Gaveta aberta".
        rig.messages.clear();
        QVERIFY(QCoro::waitFor(openCashDrawer(rig.context)));
        QCOMPARE(rig.messages, QStringList { QStringLiteral("Gaveta aberta") });
        rig.messages.clear();
        rig.context.receiptPrinter = QStringLiteral("BRISQA_NO_SUCH_QUEUE");
        QVERIFY(!QCoro::waitFor(openCashDrawer(rig.context)));
        QCOMPARE(rig.messages.size(), 1);
        QVERIFY2(rig.messages.first().contains(QStringLiteral("error")), qPrintable(rig.messages.first()));
    }

    // The receipt without fiscal value of a recorded sale, as its layout makes it.
    void receiptPrinted()
    {
        FiscalRig rig(kSaoPaulo);
        QVERIFY(rig.signedIn);
        QVERIFY(rig.queue.create().isEmpty());
        const std::optional<qint64> saleId = rig.recordSale();
        QVERIFY(saleId);
        startDetachedFlow(rig.root.navigator(), new SalesController(rig.context),
            [id = *saleId](SalesController *c) { return c->printCupom(id); });
        QVERIFY(rig.waitForMessage(QStringLiteral("Cupom Fiscal impresso com sucesso.")));
        const QByteArray job = rig.queue.nextJob();
        const auto sale = outcomeOf(rig.api.getSale(*saleId));
        QVERIFY2(sale.ok(), qPrintable(sale.describe()));
        const QVariantMap receipt
            = xmlmap::read(CupomService(*rig.store.company(), rig.settings).saleXml(*sale.value));
        QDateTime moment;
        for (const QString &line : testing::printedLines(job))
            if (line.startsWith(QStringLiteral("Data: ")))
                moment = QDateTime::fromString(line.mid(6), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        QVERIFY(moment.isValid());
        QCOMPARE(job, escpos::receiptDocument(receipt, moment));
    }

    // A sale whose coupon the emulated SAT issued is cancelled there and then on the sandbox:
    // the cancelling CF-e is kept, the sale is cancelled.
    void issuedCouponCancelled()
    {
        FiscalRig rig(kSaoPaulo);
        QVERIFY(rig.signedIn);
        QVERIFY(rig.queue.create().isEmpty());
        const std::optional<qint64> saleId = rig.recordSale();
        QVERIFY(saleId);
        rig.issue(*saleId);
        QVERIFY(rig.waitForMessage(QStringLiteral("Cupom Fiscal impresso com sucesso.")));
        (void)rig.queue.nextJob();
        const auto issued = outcomeOf(rig.api.getSale(*saleId));
        QVERIFY(issued.ok() && issued.value->accessKey);

        startDetachedFlow(rig.root.navigator(), new SalesController(rig.context),
            [sale = *issued.value](
                SalesController *c) { return c->cancelSale(sale, QStringLiteral("Cliente desistiu")); });
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto *card = qobject_cast<SuccessCard *>(rig.root.navigator()->top());
                return card && card->accessibleName() == QStringLiteral("Venda cancelada com sucesso!");
            },
            20000));
        QFile cancelled(rig.dir.filePath(QStringLiteral("copies/cancel_sale_%1_cfe.xml").arg(*saleId)));
        QVERIFY(cancelled.open(QIODevice::ReadOnly));
        QVERIFY(cancelled.readAll().contains("<CFeCanc"));
        const auto after = outcomeOf(rig.api.getSale(*saleId));
        QVERIFY(after.ok());
        QCOMPARE(after.value->status, std::optional<QString>(QStringLiteral("DELETED")));
        QCOMPARE(after.value->reasonForCancel, std::optional<QString>(QStringLiteral("Cliente desistiu")));
    }

    // A SAT that answers with a stub of exactly 100 characters did not issue: its message is
    // shown on the card, nothing is reported or printed. While it takes its time, the window
    // keeps drawing.
    void satRefusalAndASlowSat()
    {
        const QString stub(100, QLatin1Char('A'));
        qputenv("BRISQA_SAT_ANSWER",
            QStringLiteral("12345|06010|0000|Erro de validação do conteúdo|||%1|20261215120000|||")
                .arg(stub)
                .toUtf8());
        qputenv("BRISQA_SAT_SLEEP_MS", "1500");
        FiscalRig rig(kSaoPaulo, BRISQA_SAT_SCRIPTED_PATH);
        QVERIFY(rig.signedIn);
        const std::optional<qint64> saleId = rig.recordSale();
        QVERIFY(saleId);
        rig.issue(*saleId);
        QVERIFY(QTest::qWaitFor(
            [&] { return qobject_cast<BusyCard *>(rig.root.navigator()->top()) != nullptr; }, 10000));
        auto *busy = qobject_cast<BusyCard *>(rig.root.navigator()->top());
        PaintCounter counter;
        busy->findChild<QProgressBar *>()->installEventFilter(&counter);
        QTest::keyClick(busy, Qt::Key_Escape); // the operator cannot close it
        QVERIFY(QTest::qWaitFor([&] { return rig.root.navigator()->top() != busy; }, 10000));
        QVERIFY2(counter.paints >= 3, qPrintable(QString::number(counter.paints)));

        QDialog *card = SalesController::satRefusalCard();
        QVERIFY(card);
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("text"))->text(),
            QStringLiteral("Erro de validação do conteúdo"));
        QTest::qWait(300);
        QVERIFY(!rig.messages.contains(QStringLiteral("Cupom Fiscal Emitido com sucesso")));
        QVERIFY(rig.keptCoupon(*saleId).isEmpty());
        const auto sale = outcomeOf(rig.api.getSale(*saleId));
        QVERIFY(sale.ok() && !sale.value->accessKey.value_or(QString()).size());
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("close")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([] { return SalesController::satRefusalCard() == nullptr; }));
        qunsetenv("BRISQA_SAT_ANSWER");
        qunsetenv("BRISQA_SAT_SLEEP_MS");
    }
};

QTEST_MAIN(FiscalEndToEndTest)
#include "test_fiscal_e2e.moc"
