#include "controllers/sales_controller.h"

#include "controllers/cfe_cancellation.h"
#include "controllers/receipt_printing.h"

#include "shell/app_context.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "views/home/home_page.h"
#include "views/printing/receipt_preview_dialog.h"
#include "widgets/alert_dialog.h"
#include "widgets/message_dialog.h"
#include "models/local_sale.h"
#include "services/api_service.h"
#include "services/kept_lists.h"
#include "services/pending_sales.h"
#include "services/session_store.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroSignal>

namespace brisqa {

namespace {

constexpr int kNewSaleDelayMs = 2000;
// How long a success card of a recorded sale stays before it steps back.
constexpr int kStepBackDelayMs = 2000;

// Whether a line of the submission is a product or a combo: only such a sale has a fiscal
// document to issue.
bool submissionHasProducts(const SalesController::Submission &sale)
{
    for (const JsonNode &item : sale.saleItems) {
        if (const JsonNode::Object *members = item.asObject()) {
            for (const auto &[key, value] : *members)
                if (key == QLatin1String("item_type")
                    && (value == JsonNode(QStringLiteral("Product")) || value == JsonNode(QStringLiteral("Combo"))))
                    return true;
        }
    }
    return false;
}

// A company whose coupons the SAT issues.
bool isSatState(const std::optional<Company> &company)
{
    return company && company->state == QLatin1String("SP");
}

} // namespace

SalesController::SalesController(AppContext &context, QObject *parent)
    : QObject(parent), m_context(context), m_company(context.store.company())
{
}

void SalesController::setSaleState(SaleState state)
{
    m_saleState = state;
    emit updated();
}

QCoro::Task<bool> SalesController::create(Submission sale)
{
    QPointer<SalesController> self(this);
    AppContext &ctx = m_context;
    setSaleState(SaleState::Waiting);
    // While the system is offline, or the back end is known not to answer, the sale goes to the
    // queue at once: the sender tries it straight away and again whenever the back end answers.
    bool answered = !ctx.pendingSales || (ctx.api.link().reachable() && ctx.pendingSales->systemOnline());
    bool ok = false;
    if (answered) {
        try {
            ok = co_await ctx.api.postSales(sale.customerId, sale.total, sale.subtotal, sale.discount, sale.cashierId,
                                            sale.salesmanId, sale.saleItems, sale.payments, sale.saleKey);
        } catch (const TransportError &e) {
            answered = false;
            qWarning("The sale's answer was lost: %s", e.what());
        } catch (const ServiceError &e) {
            qWarning("Error recording the sale: %s", e.what());
        }
        if (!self)
            co_return ok;
    }
    if (ok) {
        setSaleState(SaleState::Recorded);
        if (sale.paidInCash && ctx.settings.cashDrawer)
            openCashDrawer(ctx); // its outcome goes to the message bar; the sale goes on
        showCompletion(ctx.store.idXml());
        co_return true;
    }
    if (!answered && queueSale(sale)) {
        setSaleState(SaleState::Queued);
        // The cash was taken all the same: it goes into the drawer.
        if (sale.paidInCash && ctx.settings.cashDrawer)
            openCashDrawer(ctx);
        co_await completeQueued(sale);
        co_return false;
    }
    setSaleState(SaleState::Failed);
    if (ctx.navigator)
        MessageDialog::show(ctx.navigator, QStringLiteral("Erro"), QStringLiteral("Não foi possivel realizar a venda!"),
                            QStringLiteral("Fechar"));
    co_return false;
}

bool SalesController::queueSale(const Submission &sale)
{
    if (!m_context.pendingSales)
        return false;
    QueuedSale queued;
    queued.saleKey = sale.saleKey;
    queued.cashierId = sale.cashierId;
    queued.total = sale.total;
    queued.queuedAt = m_context.now();
    queued.body = ApiService::saleBody(sale.customerId, sale.total, sale.subtotal, sale.discount, sale.cashierId,
                                       sale.salesmanId, sale.saleItems, sale.payments);
    queued.fiscal = !submissionHasProducts(sale) ? QueuedSale::Fiscal::None
                    : isSatState(m_company)      ? QueuedSale::Fiscal::ReportCfe
                                                 : QueuedSale::Fiscal::RequestNfce;
    if (!m_context.pendingSales->enqueue(queued)) {
        qWarning("The sale could not be kept for later");
        return false;
    }
    return true;
}

namespace {

// Issues the sale's document; the flow belongs to the navigator, not to any screen.
void startIssue(AppContext &context, std::optional<qint64> saleId)
{
    if (!saleId || !context.navigator)
        return;
    startDetachedFlow(context.navigator, new SalesController(context),
                      [id = *saleId](SalesController *controller) { return controller->emitNfe(id); });
}

// A customer of the counter's kept list.
std::optional<Customer> keptCustomer(const AppContext &context, qint64 customerId)
{
    const KeptLists *kept = context.api.keptLists();
    const std::optional<qint64> company = context.store.companyId();
    if (!kept || !company)
        return std::nullopt;
    if (const auto customers = kept->records<Customer>(*company, KeptLists::List::Customers))
        for (const Customer &c : customers->rows)
            if (c.id == customerId)
                return c;
    return std::nullopt;
}

// A new sale after the delay, unless the SAT's card says why no coupon was issued: then once
// the operator has closed it.
void newSaleAfterDelay(AppContext &context)
{
    QTimer::singleShot(kNewSaleDelayMs, context.navigator, [&context] {
        // The paper on screen stays too until the operator has closed it.
        QDialog *card = SalesController::satRefusalCard();
        for (ReceiptPreviewDialog *preview : context.navigator->window()->findChildren<ReceiptPreviewDialog *>())
            if (!card && preview->isVisible())
                card = preview;
        // Tied to the card itself: the navigator drops its own connections to a dialog's end as
        // it closes the dialog's route, before this one would run.
        if (card)
            QObject::connect(card, &QDialog::finished, card, [&context] { SalesController::goToNewSale(context); });
        else
            SalesController::goToNewSale(context);
    });
}

} // namespace

void SalesController::showCompletion(std::optional<qint64> saleId)
{
    Navigator *nav = m_context.navigator;
    if (!nav)
        return;
    // The dialog and what follows it belong to the navigator: they need no controller.
    AppContext &ctx = m_context;
    const QString done = QStringLiteral("Venda concluída com sucesso!");
    const std::optional<bool> autoIssue = m_company ? m_company->autoIssue : std::nullopt;
    if (autoIssue != false) {
        // Issued at once (when the company issues automatically) or not at all; the next sale
        // follows by itself.
        auto *card = new SuccessCard(done, nav->window());
        nav->push(card, Navigator::Outside::Stays);
        if (autoIssue == true)
            startIssue(ctx, saleId);
        newSaleAfterDelay(ctx);
        return;
    }
    auto *card = new SuccessCard(done, nav->window());
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *issue = new QPushButton(QStringLiteral(" EMITIR NFE"), card);
    issue->setObjectName(QStringLiteral("issue"));
    auto *next = new QPushButton(QStringLiteral("NOVA VENDA"), card);
    next->setObjectName(QStringLiteral("newSale"));
    for (QPushButton *b : {issue, next}) {
        theme::setVariant(b, "outlined");
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    connect(issue, &QPushButton::clicked, nav, [card, &ctx, saleId] {
        card->accept();
        startIssue(ctx, saleId);
        newSaleAfterDelay(ctx);
    });
    connect(next, &QPushButton::clicked, nav, [&ctx] { goToNewSale(ctx); });
    nav->push(card, Navigator::Outside::Stays);
}

QCoro::Task<> SalesController::completeQueued(Submission sale)
{
    Navigator *nav = m_context.navigator;
    AppContext &ctx = m_context;
    if (!nav) {
        if (ctx.pendingSales)
            ctx.pendingSales->dropCfe(sale.saleKey);
        co_return;
    }
    auto *card = new SuccessCard(QStringLiteral("Venda guardada: será enviada quando a conexão voltar"), nav->window());
    card->setObjectName(QStringLiteral("queuedCard"));
    nav->push(card, Navigator::Outside::Stays);
    newSaleAfterDelay(ctx);
    if (isSatState(m_company) && submissionHasProducts(sale)) {
        // The SAT needs no network: the coupon is issued now and reported with the sale, naming
        // the customer as the counter keeps it (chosen in a search), whose CPF goes on it.
        if (sale.fiscalSale) {
            if (sale.customerId)
                if (const std::optional<Customer> customer = keptCustomer(ctx, *sale.customerId))
                    nameCustomer(*sale.fiscalSale, *customer);
            co_await issueQueuedCfe(*sale.fiscalSale, sale.saleKey);
        }
        else if (ctx.pendingSales)
            ctx.pendingSales->dropCfe(sale.saleKey);
    }
}

void SalesController::goToNewSale(AppContext &context)
{
    if (context.navigator)
        context.navigator->replaceAll(new HomePage(context, HomeScreen::Sale));
}

bool SalesController::cfeCancellable(const Sale &sale, const QDateTime &now)
{
    // How long after its emission the SAT still accepts the cancellation of a CF-e.
    constexpr qint64 kWindowSecs = 3 * 3600 + 15 * 60;
    return sale.hasProducts() && sale.emissionAt && !sale.deletedAt && now < sale.emissionAt->addSecs(kWindowSecs);
}

void SalesController::showOutcome(bool ok, const QString &success, const QString &failure)
{
    Navigator *nav = m_context.navigator;
    if (!nav)
        return;
    if (ok)
        SuccessCard::show(nav, success, kStepBackDelayMs);
    else
        MessageDialog::show(nav, QStringLiteral("Erro"), failure, QStringLiteral("Fechar"));
}

QCoro::Task<bool> SalesController::cancelSale(Sale sale, QString reason)
{
    QPointer<SalesController> self(this);
    AppContext &ctx = m_context;
    emit updated();
    if (cfeCancellable(sale, ctx.now())) {
        // The device first: a sale whose coupon stays in force must not be cancelled on the
        // service alone.
        std::optional<QString> refused;
        try {
            co_await cancelCfe(ctx, sale, reason);
        } catch (const ServiceError &e) {
            qWarning("The CF-e of sale %lld was not cancelled: %s", sale.id.value_or(0), e.what());
            refused = e.message();
        }
        if (!self)
            co_return false;
        if (refused) {
            emit updated();
            showOutcome(false, {}, *refused);
            co_return false;
        }
    }
    bool ok = false;
    try {
        ok = co_await ctx.api.cancelSale(sale.id.value_or(0), reason);
    } catch (const ServiceError &e) {
        qWarning("Error cancelling sale %lld: %s", sale.id.value_or(0), e.what());
    }
    if (!self)
        co_return ok;
    emit updated();
    showOutcome(ok, QStringLiteral("Venda cancelada com sucesso!"), QStringLiteral("Não foi possivel cancelar a venda!"));
    co_return ok;
}

QCoro::Task<bool> SalesController::nfeEmail(qint64 saleId, QString email)
{
    QPointer<SalesController> self(this);
    AppContext &ctx = m_context;
    emit updated();
    bool ok = false;
    try {
        ok = co_await ctx.api.sendEmailNFE(saleId, email);
    } catch (const ServiceError &e) {
        qWarning("Error sending the NFC-e of sale %lld by e-mail: %s", saleId, e.what());
    }
    if (!self)
        co_return ok;
    emit updated();
    showOutcome(ok, QStringLiteral("NFE enviada com sucesso!"), QStringLiteral("Não foi possivel enviar, tente novamente!"));
    co_return ok;
}

} // namespace brisqa
