#include "controllers/sales_controller.h"

#include "controllers/receipt_printing.h"
#include "printing/escpos/print_error.h"
#include "printing/printer_controller.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "services/cupom_service.h"
#include "services/io_service.h"
#include "services/nfc_service.h"
#include "services/pending_sales.h"
#include "services/sat_service.h"
#include "services/session_store.h"
#include "services/text_forms.h"
#include "services/xml_map_reader.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "widgets/busy_card.h"
#include "widgets/message_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

// The fiscal flows of the sales controller: issue, report and print.
//
// Every call to a device (the SAT library, the spooler) runs on the device thread while a busy
// card is up, so the window keeps drawing however long the device takes. A sale's document is
// issued once: a second issue of a sale whose issue is under way does nothing, and an
// authorised CF-e is kept in its own file before anything else is tried, so that a later issue
// of the same sale reports and prints the kept coupon instead of asking the SAT for another.
namespace brisqa {

namespace {

// A CF-e shorter than this is no coupon: the SAT sends such stubs with its refusals.
constexpr int kShortestCoupon = 100;

QSet<qint64> &salesBeingIssued()
{
    static QSet<qint64> ids;
    return ids;
}

QPointer<QDialog> &refusalCard()
{
    static QPointer<QDialog> card;
    return card;
}

// Holds a sale's issue for as long as the flow runs.
class IssueHold
{
public:
    explicit IssueHold(qint64 saleId)
        : m_saleId(saleId)
        , m_held(!salesBeingIssued().contains(saleId))
    {
        if (m_held)
            salesBeingIssued().insert(saleId);
    }
    ~IssueHold()
    {
        if (m_held)
            salesBeingIssued().remove(m_saleId);
    }
    IssueHold(const IssueHold &) = delete;
    IssueHold &operator=(const IssueHold &) = delete;
    bool held() const { return m_held; }

private:
    qint64 m_saleId;
    bool m_held;
};

// The authorised CF-e of a sale, kept beside the copy of the data sent to the SAT.
QString keptCouponFileName(qint64 saleId)
{
    return QStringLiteral("sale_%1_cfe_autorizado.xml").arg(saleId);
}

IoService fiscalCopies(const AppContext &context)
{
    return context.fiscalCopiesFolder.isEmpty() ? IoService() : IoService(context.fiscalCopiesFolder);
}

bool hasProductItems(const Sale &sale)
{
    for (const SaleItem &item : sale.saleItems)
        if (item.itemType == QLatin1String("Product") || item.itemType == QLatin1String("Combo"))
            return true;
    return false;
}

// What a kept CF-e says of itself: its access key, its number and cash register, and when it
// was issued.
bool readKeptCoupon(const QString &xml, Sale &sale)
{
    static const QRegularExpression key(QStringLiteral(R"re(Id="CFe(\d{44})")re"));
    const QRegularExpressionMatch m = key.match(xml);
    if (!m.hasMatch())
        return false;
    CfeInfo info;
    try {
        info = NfcService::getInfo(QString::fromLatin1(xml.toUtf8().toBase64()));
    } catch (const ServiceError &) {
        return false;
    }
    static const QRegularExpression day(QStringLiteral(R"(<dEmi>(\d{8})</dEmi>)"));
    static const QRegularExpression time(QStringLiteral(R"(<hEmi>(\d{6})</hEmi>)"));
    const QDateTime emitted = QDateTime::fromString(
        day.match(xml).captured(1) + time.match(xml).captured(1), QStringLiteral("yyyyMMddHHmmss"));
    sale.authorizationXml = info.xml;
    sale.invoiceNumber = info.invoiceNumber;
    sale.invoiceSerie = info.invoiceSerie;
    sale.emissionAt = emitted.isValid() ? emitted : info.emissionAt;
    sale.accessKey = m.captured(1);
    return true;
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The sale's own part of the data sent to the SAT: its items and its payments (the rest comes
// from the company and the settings).
QString saleContent(const QString &data)
{
    static const QRegularExpression parts(QStringLiteral(R"(<det\b.*?</det>|<pgto>.*?</pgto>)"),
        QRegularExpression::DotMatchesEverythingOption);
    QString content;
    for (auto it = parts.globalMatch(data); it.hasNext();)
        content += it.next().captured();
    return content;
}

// Whether the coupon kept under a sale's id was issued for this sale: the data sent to the SAT
// then holds the items and payments this sale gives now. A back end whose numbering started
// over (a test database recreated) gives the id again to another sale; without the data (kept
// by an older version, or lost before it was written) the coupon is taken as the sale's.
bool keptCouponIsOfSale(
    const QString &keptData, const Sale &sale, const Company &company, const Settings &settings)
{
    if (keptData.isEmpty())
        return true;
    try {
        return saleContent(keptData) == saleContent(NfcService(company, settings).saleXml(sale));
    } catch (const ServiceError &) {
        return true;
    }
}

// Puts a kept file out of the way of a new one, keeping it: "<name>-outra-venda-<time>.xml".
void setAside(const QString &path, const QDateTime &now)
{
    if (!QFile::exists(path))
        return;
    QString aside = path;
    aside.insert(
        aside.size() - 4, QStringLiteral("-outra-venda-") + now.toString(QStringLiteral("yyyyMMddHHmmss")));
    QFile::rename(path, aside);
}

// The card of the SAT's answer: its message under a check-circle, and "Fechar".
QDialog *showSatCard(Navigator *nav, const QString &text)
{
    auto *card = new SuccessCard(text, nav->window());
    card->setObjectName(QStringLiteral("satCard"));
    auto *close = new QPushButton(QStringLiteral("Fechar"), card);
    close->setObjectName(QStringLiteral("close"));
    close->setAutoDefault(false);
    theme::setVariant(close, "outlined");
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    row->addStretch();
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    QObject::connect(close, &QPushButton::clicked, card, &QDialog::accept);
    nav->push(card, Navigator::Outside::Closes);
    return card;
}

} // namespace

QDialog *SalesController::satRefusalCard()
{
    return refusalCard().data();
}

bool SalesController::isIssuing(qint64 saleId)
{
    return salesBeingIssued().contains(saleId);
}

void SalesController::showMessage(const QString &text) const
{
    if (m_context.navigator)
        m_context.navigator->showMessageBar(text);
}

QCoro::Task<> SalesController::emitNfe(qint64 saleId)
{
    const IssueHold hold(saleId);
    if (!hold.held())
        co_return;
    const std::optional<Company> company = m_context.store.company();
    if (company && company->state == QLatin1String("SP"))
        co_await emitCfe(saleId, *company);
    else
        co_await emitNfce(saleId);
}

QCoro::Task<> SalesController::emitCfe(qint64 saleId, Company company)
{
    QPointer<SalesController> self(this);
    AppContext &ctx = m_context;
    Sale sale;
    try {
        sale = co_await ctx.api.getSale(saleId);
    } catch (const ServiceError &e) {
        qWarning("Error fetching the sale to issue: %s", e.what());
        co_return;
    }
    if (!self)
        co_return;

    // A coupon the SAT already authorised for this sale is reported and printed again, never
    // issued a second time.
    const IoService copies = fiscalCopies(ctx);
    QString kept = readText(copies.localFile(keptCouponFileName(saleId)));
    if (!kept.isEmpty()
        && !keptCouponIsOfSale(
            readText(copies.localFile(IoService::saleFileName(saleId))), sale, company, ctx.settings)) {
        // Another sale's coupon: kept aside, and this sale is issued.
        qWarning("The coupon kept for sale %lld was issued for another sale; kept aside",
            static_cast<long long>(saleId));
        setAside(copies.localFile(keptCouponFileName(saleId)), ctx.now());
        setAside(copies.localFile(IoService::saleFileName(saleId)), ctx.now());
        kept.clear();
    }
    if (!kept.isEmpty() && readKeptCoupon(kept, sale)) {
        co_await reportAndPrint(sale);
        co_return;
    }
    // The CF-e needs at least one product: a sale of services only would be refused.
    if (!hasProductItems(sale))
        co_return;
    const std::optional<Sale> issued
        = co_await issueOnSat(sale, company, keptCouponFileName(saleId), IoService::saleFileName(saleId));
    if (self && issued)
        co_await reportAndPrint(*issued);
}

QCoro::Task<> SalesController::issueQueuedCfe(Sale sale, QString saleKey)
{
    QPointer<SalesController> self(this);
    AppContext &ctx = m_context;
    std::optional<Sale> issued;
    if (m_company && hasProductItems(sale)) {
        // Named by the sale key: the sale has no id until the back end records it.
        issued
            = co_await issueOnSat(sale, *m_company, QStringLiteral("sale_%1_cfe_autorizado.xml").arg(saleKey),
                QStringLiteral("sale_%1.xml").arg(saleKey));
    }
    if (!self)
        co_return;
    if (PendingSales *pending = ctx.pendingSales) {
        if (issued)
            pending->keepCfe(saleKey,
                KeptCfe { issued->accessKey.value_or(QString()), issued->authorizationXml.value_or(QString()),
                    issued->invoiceNumber.value_or(QString()), issued->invoiceSerie.value_or(QString()),
                    issued->emissionAt.value_or(ctx.now()) });
        else
            pending->dropCfe(saleKey);
    }
    if (issued)
        co_await printCfe(*issued);
}

QCoro::Task<std::optional<Sale>> SalesController::issueOnSat(
    Sale sale, Company company, QString keptFile, QString dataFile)
{
    QPointer<SalesController> self(this);
    AppContext &ctx = m_context;
    std::unique_ptr<SatService> sat;
    try {
        sat = ctx.satLibraryFolder.isEmpty()
            ? std::make_unique<SatService>(company.satModel.value_or(QString()), company, ctx.settings)
            : std::make_unique<SatService>(
                company.satModel.value_or(QString()), company, ctx.settings, ctx.satLibraryFolder);
    } catch (const SatError &e) {
        // Without its library nothing can be issued; the operator is told why.
        showMessage(e.message());
        co_return std::nullopt;
    }
    QString saleXml;
    try {
        saleXml = NfcService(company, ctx.settings).saleXml(sale);
    } catch (const ServiceError &e) {
        qWarning("Error composing the CF-e: %s", e.what());
        co_return std::nullopt;
    }
    QPointer<BusyCard> busy
        = ctx.navigator ? BusyCard::show(ctx.navigator, QStringLiteral("Emitindo Cupom Fiscal...")) : nullptr;
    SatAnswer answer;
    QString failure;
    try {
        answer = co_await sat->enviarDados(company.satActivationCode.value_or(QString()), saleXml);
    } catch (const SatError &e) {
        failure = e.message();
    }
    if (busy)
        busy->finish();
    if (!self)
        co_return std::nullopt;
    if (!failure.isEmpty()) {
        showMessage(failure);
        co_return std::nullopt;
    }
    const std::optional<QString> mensagem = answer.mensagem();
    if (!mensagem) {
        showMessage(QStringLiteral("SAT não está conectado."));
        co_return std::nullopt;
    }
    if (ctx.navigator)
        m_satCard = showSatCard(ctx.navigator, *mensagem);
    const std::optional<QString> file = answer.arquivoCFeBase64();
    if (!file || file->size() <= kShortestCoupon) {
        // Not issued: the card says why, and stays until the operator has read it.
        refusalCard() = m_satCard;
        co_return std::nullopt;
    }
    showMessage(QStringLiteral("Cupom Fiscal Emitido com sucesso"));
    CfeInfo info;
    try {
        info = NfcService::getInfo(*file);
    } catch (const ServiceError &e) {
        qWarning("Error reading the issued CF-e: %s", e.what());
        co_return std::nullopt;
    }
    // Kept first: from here on the coupon exists on the device whatever happens to the rest.
    const IoService copies = fiscalCopies(ctx);
    copies.write(keptFile, info.xml);
    sale.authorizationXml = info.xml;
    sale.invoiceNumber = info.invoiceNumber;
    sale.invoiceSerie = info.invoiceSerie;
    sale.emissionAt = ctx.now();
    sale.accessKey = answer.chaveConsulta().value_or(QString()).mid(3);
    copies.write(dataFile, saleXml);
    co_return sale;
}

QCoro::Task<> SalesController::reportAndPrint(Sale sale)
{
    QPointer<SalesController> self(this);
    AppContext &ctx = m_context;
    bool synchronised = false;
    try {
        const QJsonObject answer = co_await ctx.api.postIssueCfe(sale);
        synchronised = answer.value(QStringLiteral("result")) == QLatin1String("success");
    } catch (const ServiceError &e) {
        qWarning("Error reporting the CF-e: %s", e.what());
    }
    if (!self)
        co_return;
    // The coupon is printed either way: it was issued, and the kept copy is reported again
    // with the next issue of the sale.
    showMessage(synchronised ? QStringLiteral("Cupom Fiscal Sincronizado com sucesso")
                             : QStringLiteral("Cupom Fiscal não sincronizado"));
    co_await printCfe(sale);
}

QCoro::Task<> SalesController::emitNfce(qint64 saleId)
{
    QPointer<SalesController> self(this);
    AppContext &ctx = m_context;
    Sale sale;
    QJsonObject content;
    try {
        sale = co_await ctx.api.getSale(saleId);
        if (!self || !hasProductItems(sale))
            co_return;
        content = (co_await ctx.api.sendDanfe(saleId)).toObject();
    } catch (const ServiceError &e) {
        qWarning("Error issuing the NFC-e: %s", e.what());
        co_return;
    }
    if (!self)
        co_return;
    sale.authorizationXml = text::ofJson(content.value(QStringLiteral("authorization_xml")));
    sale.invoiceNumber = text::ofJson(content.value(QStringLiteral("invoice_number")));
    sale.invoiceSerie = text::ofJson(content.value(QStringLiteral("invoice_serie")));
    const QDateTime emitted = QDateTime::fromString(
        text::ofJson(content.value(QStringLiteral("emission_at"))), Qt::ISODateWithMs);
    if (emitted.isValid())
        sale.emissionAt = emitted;
    sale.accessKey = text::ofJson(content.value(QStringLiteral("access_key")));
    fiscalCopies(ctx).write(IoService::saleFileName(saleId), *sale.authorizationXml);
    co_await printCfe(sale);
}

QCoro::Task<> SalesController::printCfe(Sale sale)
{
    // The card of the SAT's answer, when it is still up, gives way to the print.
    if (m_satCard)
        m_satCard->accept();
    const std::optional<escpos::FiscalDocumentView> view
        = PrinterController::parseXml(sale.authorizationXml.value_or(QString()));
    if (!view) {
        showMessage(QStringLiteral("Erro ao processar o XML do Cupom Fiscal."));
        co_return;
    }
    std::function<QCoro::Task<>(PrinterController &)> job
        = [view = *view](PrinterController &printer) { return printer.printNFE(view); };
    co_await printDocument(QStringLiteral("Imprimindo Cupom Fiscal..."), sale.id.value_or(0), std::move(job));
}

QCoro::Task<> SalesController::printDocument(
    QString busyText, qint64 saleId, std::function<QCoro::Task<>(PrinterController &)> print)
{
    QPointer<SalesController> self(this);
    AppContext &ctx = m_context;
    QPointer<BusyCard> busy = ctx.navigator ? BusyCard::show(ctx.navigator, busyText) : nullptr;
    QString failure;
    try {
        PrinterController printer(
            [self](const QString &text) {
                if (self)
                    self->showMessage(text);
            },
            receiptSink(ctx), saleId);
        co_await print(printer);
    } catch (const PrintError &e) {
        failure = e.displayText();
    }
    if (busy)
        busy->finish();
    if (!self)
        co_return;
    showMessage(failure.isEmpty() ? QStringLiteral("Cupom Fiscal impresso com sucesso.")
                                  : QStringLiteral("Erro ao imprimir Cupom Fiscal: ") + failure);
}

QCoro::Task<> SalesController::printCupom(qint64 saleId)
{
    QPointer<SalesController> self(this);
    AppContext &ctx = m_context;
    QVariantMap receipt;
    try {
        const Sale sale = co_await ctx.api.getSale(saleId);
        if (!self)
            co_return;
        receipt = xmlmap::read(CupomService(m_company.value_or(Company()), ctx.settings).saleXml(sale));
    } catch (const ServiceError &e) {
        qWarning("Error fetching the sale to print: %s", e.what());
        co_return;
    }
    std::function<QCoro::Task<>(PrinterController &)> job
        = [receipt](PrinterController &printer) { return printer.printCustomLayout(receipt); };
    co_await printDocument(QStringLiteral("Imprimindo recibo..."), saleId, std::move(job));
}

} // namespace brisqa
