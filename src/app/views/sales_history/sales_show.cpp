/*
 * Builds the sales page: a salesman drop-down, a day filter and a new-sale button above the sales
 * table. The day and the chosen salesman's id are the filter; setDay() and salesmanChosen() store
 * a change and call fetchSales(), which sends both. Answers come back through applyWhenLoaded(),
 * replace the lists kept here and then raise a signal. The team is loaded by a request of its own
 * and refills the drop-down without changing the filter.
 */
#include "views/sales_history/sales_show.h"

#include "routes/async_apply.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "views/home/home_page.h"
#include "views/sales_history/sales_list_view.h"
#include "widgets/filter_date_page.h"
#include "widgets/icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace brisqa {

namespace {
constexpr int kRefreshDelayMs = 4000;
} // namespace

SalesShow::SalesShow(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_day(context.now().date())
{
    setObjectName(QStringLiteral("salesShow"));
    auto *title = new QLabel(QStringLiteral("VENDAS"), this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setPointSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);

    m_salesman = new QComboBox(this);
    m_salesman->setObjectName(QStringLiteral("salesman"));
    m_salesman->setPlaceholderText(QStringLiteral("Profissional"));
    m_salesman->setAccessibleName(QStringLiteral("Profissional"));
    m_salesman->setMinimumWidth(260);
    m_salesman->setMinimumHeight(48);
    fillSalesmen();
    connect(m_salesman, &QComboBox::currentIndexChanged, this, &SalesShow::salesmanChosen);

    m_date = new FilterDate(
        FilterDate::Variant::Sale, QStringLiteral("Data de Venda"), m_day, [this](QDate day) { setDay(day); },
        this);
    m_date->setObjectName(QStringLiteral("day"));

    m_newSale = new QPushButton(QStringLiteral("Nova"), this);
    m_newSale->setObjectName(QStringLiteral("newSale"));
    m_newSale->setIcon(icons::icon(icons::Kind::Add, Qt::white));
    theme::setVariant(m_newSale, "raised");
    m_newSale->setMinimumSize(120, 40);
    connect(m_newSale, &QPushButton::clicked, this, [this] {
        // A new sale screen over this page, on a home page of its own.
        if (m_context.navigator)
            m_context.navigator->pushPage(new HomePage(m_context, HomeScreen::Sale));
    });

    m_list = new SalesListView(
        context,
        [guard = QPointer<SalesShow>(this)] {
            if (guard)
                guard->refreshSales();
        },
        this);

    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(m_salesman);
    header->addWidget(m_date);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_newSale);
    actions->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addLayout(actions);
    layout->addWidget(m_list, 1);

    // The loads start last, because their answers write to the table and the drop-down created
    // above.
    fetchSales();
    fetchProfissionals();
}

void SalesShow::setDay(QDate day)
{
    m_day = day;
    fetchSales();
}

void SalesShow::salesmanChosen(int index)
{
    const QVariant id = m_salesman->itemData(index);
    // The type tells the entries apart: a salesman carries a 64-bit id, while the first entry
    // carries the text "none". Converting without the test would turn "none" into 0, a filter on
    // salesman 0 instead of no filter.
    m_salesmanId = id.typeId() == QMetaType::LongLong ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    fetchSales();
}

void SalesShow::fillSalesmen()
{
    // Clearing and refilling change the current index. Without the blocker each change would reach
    // salesmanChosen(), which would overwrite the stored id and load the sales again.
    const QSignalBlocker quiet(m_salesman);
    m_salesman->clear();
    m_salesman->addItem(QStringLiteral("Todos os Vendedores"), QStringLiteral("none"));
    for (const Professional &p : m_professionals) {
        if (p.id)
            m_salesman->addItem(p.name.value_or(QString()), QVariant::fromValue<qlonglong>(*p.id));
    }
    // The choice stays when the list is loaded again; one that is no longer offered stays in
    // force as the filter, while the drop-down shows the whole team.
    const int chosen = m_salesmanId ? m_salesman->findData(QVariant::fromValue<qlonglong>(*m_salesmanId)) : 0;
    // findData() gives -1 for an id that is not in the list, and qMax turns that into entry 0.
    m_salesman->setCurrentIndex(qMax(0, chosen));
}

void SalesShow::fetchSales()
{
    // Each request remembers its own number. If request 4 is answered after request 5 was sent, 4
    // differs from the counter's 5 and the answer is dropped, so a slow reply for an earlier day
    // cannot replace the newer one.
    const quint64 request = ++m_salesRequest;
    // The list shows no lines: each sale's lines are read when the sale is taken from it.
    applyWhenLoaded<QList<Sale>>(
        this, m_context.api.getSales(QDateTime(m_day, QTime(0, 0)), m_salesmanId, SaleLines::Kept),
        [this, request](QList<Sale> sales) {
            if (request != m_salesRequest)
                return;
            m_sales = std::move(sales);
            m_list->setSales(m_sales);
            emit salesLoaded();
        },
        "The day's sales could not be loaded");
}

void SalesShow::fetchProfissionals()
{
    applyWhenLoaded<QList<Professional>>(
        this, m_context.api.getProfessionals(),
        [this](QList<Professional> all) {
            m_professionals = std::move(all);
            fillSalesmen();
            emit professionalsLoaded();
        },
        "The professionals could not be loaded");
}

void SalesShow::refreshSales()
{
    // The filter is read when the timer fires, so a day chosen during the wait is the one loaded.
    // With the page as receiver, the timer does nothing once the page is destroyed.
    QTimer::singleShot(kRefreshDelayMs, this, &SalesShow::fetchSales);
}

} // namespace brisqa
