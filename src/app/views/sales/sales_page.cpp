#include "views/sales/sales_page.h"

#include "models/sale_cart.h"
#include "shell/app_context.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "views/sales/card_item.h"
#include "views/sales/cart_table.h"
#include "views/sales/combo_detail.h"
#include "views/sales/discount.h"
#include "views/sales/open_cash_modal.h"
#include "widgets/alert_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/network_image.h"
#include "widgets/tap_frame.h"
#include "widgets/warning_dialog.h"
#include "services/api_service.h"
#include "services/session_store.h"
#include "services/text_forms.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace brisqa {

namespace {

QPointer<SalesPage> s_current;

constexpr int kGridCards = 11;       // cards and placeholders of the quick-pick row
constexpr int kSearchCardFrom = 7;   // items from which the search card is shown
constexpr int kExtraBlockBelow = 5;  // items below which a further block of placeholders follows
constexpr int kExtraBlock = 12;

const QColor kRed = QColor::fromRgba(0xFFF44336);
const QColor kBlue(0x21, 0x96, 0xF3);

QString availabilityLine(const Item &item)
{
    if (item.type == QLatin1String("Combo"))
        return QStringLiteral("Dísponivel");
    if (item.available && *item.available > 0)
        return QStringLiteral("Qtd. ") + text::shortestDecimal(*item.available);
    return QStringLiteral("Indisponível");
}

bool outOfStock(const Item &item)
{
    return item.type != QLatin1String("Combo") && !(item.available && *item.available > 0);
}

} // namespace

// The quick-pick cards over the cart: the first items of the catalogue, grey placeholders up
// to a full row, the search card for a long catalogue and a further block of placeholders
// while the catalogue is short (or has not arrived).
class QuickPickGrid : public QWidget
{
public:
    explicit QuickPickGrid(SalesPage *page) : QWidget(page), m_page(page), m_layout(new FlowLayout(this, 8))
    {
        setObjectName(QStringLiteral("quickPickGrid"));
        m_layout->setContentsMargins(0, 0, 0, 0);
        setItems({});
    }

    void setItems(const QList<Item> &items)
    {
        while (QLayoutItem *li = m_layout->takeAt(0)) {
            delete li->widget();
            delete li;
        }
        const QString photoFallback = m_page->context().settings.defaultProductImage;
        const int n = int(items.size());
        if (n > 0) {
            for (int i = 0; i < qMin(n, kGridCards); ++i) {
                const Item item = items.at(i);
                auto *card = new CardItem(item.name.value_or(QString()), availabilityLine(item),
                                          item.photo.value_or(photoFallback), 1.0,
                                          item.price.value_or(QString()).toDouble(),
                                          [page = m_page, item](double) { page->pickItem(item); }, this);
                card->setFaded(outOfStock(item));
                m_layout->addWidget(card);
            }
            for (int i = n; i < kGridCards; ++i)
                addPlaceholder();
            if (n >= kSearchCardFrom)
                m_layout->addWidget(makeSearchCard());
        }
        if (n < kExtraBlockBelow)
            for (int i = 0; i < kExtraBlock; ++i)
                addPlaceholder();
        resizeCards(m_cardSize);
    }

    void resizeCards(const QSize &size)
    {
        m_cardSize = size;
        for (int i = 0; i < m_layout->count(); ++i) {
            QWidget *w = m_layout->itemAt(i)->widget();
            if (auto *card = qobject_cast<CardItem *>(w))
                card->setCardSize(size);
            else if (w)
                w->setFixedSize(size);
        }
    }

private:
    void addPlaceholder()
    {
        auto *shimmer = new Shimmer(this);
        shimmer->setObjectName(QStringLiteral("placeholder"));
        m_layout->addWidget(shimmer);
    }

    QWidget *makeSearchCard()
    {
        auto *card = new TapFrame(this);
        card->setCursor(Qt::PointingHandCursor);
        connect(card, &TapFrame::tapped, m_page, [page = m_page] { page->openProductSearch(); });
        card->setObjectName(QStringLiteral("searchCard"));
        card->setStyleSheet(QStringLiteral("#searchCard { background: white; border: 1px solid #BDBDBD; border-radius: 6px; }"));
        auto *layout = new QVBoxLayout(card);
        layout->setSpacing(2);
        auto *icon = new QLabel(card);
        icon->setPixmap(icons::icon(icons::Kind::Search, QColor::fromRgba(theme::primary), 36).pixmap(36, 36));
        layout->addStretch();
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        for (const QString &word : {QStringLiteral("Pesquisar"), QStringLiteral("Item")}) {
            auto *label = new QLabel(word, card);
            label->setAlignment(Qt::AlignCenter);
            layout->addWidget(label);
        }
        layout->addStretch();
        return card;
    }

    SalesPage *m_page;
    FlowLayout *m_layout;
    QSize m_cardSize{102, 120};
};

// "OPERADOR", "PROFISSIONAL" and "CLIENTE" of the right part.
class PeoplePanel : public QWidget
{
public:
    explicit PeoplePanel(SalesPage *page) : QWidget(page), m_page(page)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        m_operatorPhoto = section(layout, QStringLiteral("OPERADOR"), {}, &m_operatorName);
        m_professionalPhoto = section(layout, QStringLiteral("PROFISSIONAL"), [page] { page->openProfessionalPicker(); },
                                      &m_professionalName);
        m_customerPhoto = section(layout, QStringLiteral("CLIENTE"), [page] { page->openCustomerPicker(); }, &m_customerName);
        m_counterIcon = new QLabel(m_customerPhoto->parentWidget());
        m_counterIcon->setObjectName(QStringLiteral("counterSaleIcon"));
        m_counterIcon->setFixedSize(m_customerPhoto->size());
        m_counterIcon->setAlignment(Qt::AlignCenter);
        m_counterIcon->setPixmap(icons::icon(icons::Kind::Computer, QColor::fromRgba(theme::primary), 40).pixmap(40, 40));
        static_cast<QHBoxLayout *>(m_customerPhoto->parentWidget()->layout())->insertWidget(0, m_counterIcon);
        refresh();
    }

    void refresh()
    {
        showPerson(m_operatorPhoto, m_operatorName, m_page->operatorPhoto, m_page->operatorName,
                   QStringLiteral("SELECIONAR OPERADOR"));
        showPerson(m_professionalPhoto, m_professionalName, m_page->professionalAvatar, m_page->professionalName,
                   QStringLiteral("SELECIONAR PROFISSIONAL"));
        const bool counterSale = !m_page->customerId.has_value();
        m_counterIcon->setVisible(counterSale);
        m_customerPhoto->setVisible(!counterSale);
        m_customerPhoto->setUrl(QUrl());
        m_customerName->setText(m_page->customerName.value_or(QStringLiteral("VENDA BALCÃO")));
    }

private:
    NetworkImage *section(QVBoxLayout *layout, const QString &caption, std::function<void()> onTap, QLabel **name)
    {
        auto *box = new TapFrame(this);
        if (onTap) {
            box->setCursor(Qt::PointingHandCursor);
            connect(box, &TapFrame::tapped, m_page, onTap);
        }
        box->setObjectName(caption);
        box->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }")
                               .arg(caption));
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(12, 8, 12, 8);
        auto *title = new QLabel(caption, box);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        title->setStyleSheet(QStringLiteral("color: #616161;"));
        v->addWidget(title);
        auto *row = new QWidget(box);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *photo = new NetworkImage(QSize(48, 48), QStringLiteral(":/assets/images/avatar-default.jpg"), row);
        photo->setObjectName(QStringLiteral("photo"));
        *name = new QLabel(row);
        (*name)->setObjectName(QStringLiteral("name"));
        (*name)->setWordWrap(true);
        h->addWidget(photo);
        h->addWidget(*name, 1);
        v->addWidget(row);
        layout->addWidget(box);
        return photo;
    }

    static void showPerson(NetworkImage *photo, QLabel *name, const std::optional<QString> &url,
                           const std::optional<QString> &text, const QString &absent)
    {
        const QUrl address = url && !url->isEmpty() ? QUrl(*url) : QUrl();
        if (photo->url() != address || address.isEmpty())
            photo->setUrl(address);
        name->setText(text.value_or(absent));
    }

    SalesPage *m_page;
    NetworkImage *m_operatorPhoto;
    NetworkImage *m_professionalPhoto;
    NetworkImage *m_customerPhoto;
    QLabel *m_counterIcon;
    QLabel *m_operatorName;
    QLabel *m_professionalName;
    QLabel *m_customerName;
};

SalesPage::SalesPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_cart(new SaleCart(this))
{
    setObjectName(QStringLiteral("salesPage"));
    operatorName = context.store.operatorName();
    operatorId = context.store.operatorId();
    operatorPhoto = context.store.operatorPhoto();
    professionalName = operatorName;
    professionalId = operatorId;
    professionalAvatar = operatorPhoto;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 4);
    outer->setSpacing(8);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(16);
    outer->addLayout(columns, 1);

    // Left: the quick-pick cards, then the cart.
    auto *leftScroll = new QScrollArea(this);
    leftScroll->setObjectName(QStringLiteral("leftPart"));
    leftScroll->setWidgetResizable(true);
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *left = new QWidget(leftScroll);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 4, 0);
    leftLayout->setSpacing(12);
    m_grid = new QuickPickGrid(this);
    // The cards scroll on their own, so that the cart below them stays in view.
    m_gridScroll = new QScrollArea(left);
    m_gridScroll->setObjectName(QStringLiteral("quickPickScroll"));
    m_gridScroll->setWidgetResizable(true);
    m_gridScroll->setFrameShape(QFrame::NoFrame);
    m_gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridScroll->setWidget(m_grid);
    leftLayout->addWidget(m_gridScroll, 1);
    CartTable::Actions actions;
    actions.increase = [this](int i) { increaseQuantity(i); };
    actions.decrease = [this](int i) { decreaseQuantity(i); };
    actions.discount = [this](int i) { openItemDiscount(i); };
    actions.remove = [this](int i) { confirmRemoveRow(i); };
    actions.comboDetails = [this](int i) { openComboDetails(i); };
    m_table = new CartTable(m_cart, std::move(actions), left);
    // Both start from their minimum; the cart grows first, up to its maximum, and the cards
    // take what is left.
    leftLayout->addWidget(m_table, 1000);
    leftScroll->setWidget(left);
    columns->addWidget(leftScroll, 2);

    columns->addWidget(buildRightPart(), 1);
    outer->addWidget(buildBottomBar());

    auto totals = [this] { updateTotals(); };
    connect(m_cart, &SaleCart::rowInserted, this, totals);
    connect(m_cart, &SaleCart::rowChanged, this, totals);
    connect(m_cart, &SaleCart::rowRemoved, this, totals);
    connect(this, &SalesPage::peopleChanged, m_people, [this] { m_people->refresh(); });
    updateTotals();

    fetchProducts();
    checkCashier();
    s_current = this;
}

SalesPage::~SalesPage() = default;

QWidget *SalesPage::buildRightPart()
{
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("rightPart"));
    auto *layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_people = new PeoplePanel(this);
    m_people->setParent(right);
    layout->addWidget(m_people);
    layout->addStretch();

    auto *totals = new QFrame(right);
    totals->setObjectName(QStringLiteral("totals"));
    auto *grid = new QVBoxLayout(totals);
    grid->setContentsMargins(4, 4, 4, 4);
    auto line = [&](const QString &caption, bool large) {
        auto *row = new QHBoxLayout;
        auto *c = new QLabel(caption, totals);
        auto *v = new QLabel(totals);
        v->setObjectName(caption);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (large) {
            QFont f = c->font();
            f.setBold(true);
            f.setPointSize(f.pointSize() + 5);
            c->setFont(f);
            v->setFont(f);
        }
        row->addWidget(c);
        row->addWidget(v, 1);
        grid->addLayout(row);
        return v;
    };
    m_subtotal = line(QStringLiteral("SUBTOTAL"), false);
    m_discount = line(QStringLiteral("DESCONTO"), false);
    m_total = line(QStringLiteral("TOTAL A PAGAR"), true);
    layout->addWidget(totals);

    m_paymentButton = new QPushButton(QStringLiteral("Realizar Pagamento"), right);
    m_paymentButton->setObjectName(QStringLiteral("paymentButton"));
    m_paymentButton->setAutoDefault(false);
    m_paymentButton->setMinimumHeight(56);
    m_paymentButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #4CAF50; color: white; border: none; border-radius: 6px; font-size: 15pt; font-weight: 600; }"
        "QPushButton:disabled { background: #A5D6A7; }"));
    connect(m_paymentButton, &QPushButton::clicked, this, &SalesPage::requestPayment);
    layout->addWidget(m_paymentButton);
    return right;
}

QWidget *SalesPage::buildBottomBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto button = [&](const QString &text, auto action) {
        auto *b = new QPushButton(text, bar);
        b->setObjectName(text);
        b->setAutoDefault(false);
        theme::setVariant(b, "text");
        connect(b, &QPushButton::clicked, this, action);
        row->addWidget(b);
    };
    auto separator = [&] { row->addWidget(new QLabel(QStringLiteral(" | "), bar)); };
    button(QStringLiteral("ALTERAR PROFISSIONAL"), [this] { openProfessionalPicker(); });
    separator();
    button(QStringLiteral("ALTERAR CLIENTE"), [this] { openCustomerPicker(); });
    separator();
    button(QStringLiteral("POSIÇÃO DO CAIXA"), [this] { showCashierPosition(); });
    row->addSpacing(12);
    row->addWidget(createCodeArea());
    row->addStretch();
    return bar;
}

void SalesPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const QWidget *w = window();
    const QSize card = CardItem::sizeFor(w->width());
    m_grid->resizeCards(card);
    // The cart takes at most 60% of the window's height and leaves a row of cards above it.
    m_gridScroll->setMinimumHeight(card.height() + 8);
    m_table->setMinimumHeight(160);
    m_table->setMaximumHeight(qMax(160, int(w->height() * 0.6)));
}

SalesPage *SalesPage::current()
{
    return s_current.data();
}

void SalesPage::addRow(const QString &name, double quantity, double amount, qint64 itemId, const QString &itemType,
                       double available, bool weighed, const QJsonArray &children)
{
    if (SalesPage *page = current())
        page->m_cart->addRow(name, quantity, amount, itemId, itemType, available, weighed, children);
}

QWidget *SalesPage::quickPickGrid() const
{
    return m_grid;
}

QTableWidget *SalesPage::cartTable() const
{
    return m_table;
}

QLabel *SalesPage::totalLabel(const QString &caption) const
{
    return findChild<QLabel *>(caption);
}

QCoro::Task<> SalesPage::fetchProducts()
{
    QPointer<SalesPage> self(this);
    ApiService &api = m_context.api;
    try {
        QList<Item> items = co_await api.getItens();
        if (!self)
            co_return;
        self->m_cardProducts = std::move(items);
        self->m_grid->setItems(self->m_cardProducts);
    } catch (const ServiceError &e) {
        // The grid keeps its placeholders.
        qWarning("Error fetching quick-pick items: %s", e.what());
    }
}

QCoro::Task<bool> SalesPage::checkCashier()
{
    QPointer<SalesPage> self(this);
    ApiService &api = m_context.api;
    QList<CheckCashier> check;
    try {
        check = co_await api.checkCashier();
    } catch (const ServiceError &e) {
        // The check stays unanswered; paying or asking for the position checks again.
        qWarning("Error checking the open cashier: %s", e.what());
        co_return false;
    }
    if (!self || check.isEmpty())
        co_return false;
    const qint64 id = check.first().id.value_or(-1);
    self->m_cashierCheck = check;
    self->m_cashierCheckId = id;
    if (id == -1)
        self->offerOpenCashier();
    self->m_context.store.setCashierId(id);
    co_return true;
}

void SalesPage::offerOpenCashier()
{
    if (m_openCash || !m_context.navigator)
        return;
    m_openCash = OpenCashModal::open(m_context);
}

QCoro::Task<bool> SalesPage::ensureCashier()
{
    if (m_cashierCheckId && *m_cashierCheckId != -1)
        co_return true;
    QPointer<SalesPage> self(this);
    const bool answered = co_await checkCashier();
    co_return answered && self && self->m_cashierCheckId && *self->m_cashierCheckId != -1;
}

void SalesPage::pickItem(const Item &item)
{
    if (outOfStock(item)) {
        if (m_context.navigator)
            WarningDialog::show(m_context.navigator, QStringLiteral("Quantidade insuficiente no estoque!"));
        return;
    }
    auto add = [page = QPointer<SalesPage>(this), item](double quantity) {
        if (!page)
            return;
        page->m_cart->addRow(item.name.value_or(QString()), quantity, item.price.value_or(QString()).toDouble(),
                             item.id.value_or(0), item.type.value_or(QString()), item.available.value_or(10.0),
                             item.captureWeightOnScale.value_or(false), item.items);
    };
    if (item.captureWeightOnScale.value_or(false))
        openWeightDialog(1.0, add);
    else
        add(1.0);
}

void SalesPage::openComboDetails(int index)
{
    if (index < 0 || index >= m_cart->count() || !m_context.navigator)
        return;
    const CartRow &r = m_cart->row(index);
    for (const Item &item : m_cardProducts) {
        if (item.id == r.itemId && item.type == r.itemType) {
            ComboDetailModal::open(m_context.navigator, item);
            return;
        }
    }
    // A combo that is not among the quick-pick items (scanned or searched): the row carries
    // what the dialog shows.
    Item combo;
    combo.id = r.itemId;
    combo.type = r.itemType;
    combo.name = r.name;
    combo.items = r.items;
    ComboDetailModal::open(m_context.navigator, combo);
}

void SalesPage::increaseQuantity(int index)
{
    m_cart->increaseQuantity(index);
}

void SalesPage::decreaseQuantity(int index)
{
    m_cart->decreaseQuantity(index);
}

void SalesPage::destroyRow(int index)
{
    m_cart->destroyRow(index);
}

void SalesPage::confirmRemoveRow(int index)
{
    if (index < 0 || index >= m_cart->count() || !m_context.navigator)
        return;
    const CartRow &r = m_cart->row(index);
    const qint64 id = r.itemId;
    const QString text = QStringLiteral("Deseja remover <b>%1</b> da lista de compras?").arg(r.name.toHtmlEscaped());
    AlertDialog::show(m_context.navigator, icons::Kind::Help, kBlue, QStringLiteral("Remover Item"), text,
                      {QStringLiteral("OK"), QStringLiteral("CANCELAR")},
                      [page = QPointer<SalesPage>(this), index, id](const QString &choice) {
                          if (page && choice == QLatin1String("OK") && index < page->m_cart->count()
                              && page->m_cart->row(index).itemId == id)
                              page->destroyRow(index);
                      });
}

void SalesPage::openItemDiscount(int index)
{
    if (index < 0 || index >= m_cart->count() || !m_context.navigator)
        return;
    const CartRow &r = m_cart->row(index);
    const qint64 id = r.itemId;
    auto applied = std::make_shared<double>(0.0);
    QPointer<SalesPage> page(this);
    DiscountDialog::open(
        m_context.navigator, [applied](double v) { *applied = v; }, [](double) {},
        [page, index, id, applied](const QString &reason) {
            if (!page || index >= page->m_cart->count() || page->m_cart->row(index).itemId != id)
                return;
            page->m_cart->setDiscount(index, *applied, reason);
            page->refreshTable();
        },
        r.discount, r.subtotal, r.discountReason, true);
}

double SalesPage::calculateTotalPrice() const
{
    return m_cart->calculateTotalPrice();
}

double SalesPage::calculateDiscount() const
{
    return m_cart->calculateDiscount();
}

double SalesPage::calculateTotal() const
{
    return m_cart->calculateTotal();
}

void SalesPage::updateTotals()
{
    m_subtotal->setText(text::money(calculateTotalPrice()));
    m_discount->setText(text::money(calculateDiscount()));
    m_total->setText(text::money(calculateTotal()));
}

void SalesPage::refreshTable()
{
    QTimer::singleShot(1000, this, [this] {
        updateTotals();
        m_table->viewport()->update();
    });
}

QString SalesPage::missingFieldsMessage() const
{
    if (professionalId && operatorId && !m_cart->isEmpty())
        return {};
    QString message = QStringLiteral("Por favor, preencha o campo ");
    if (!professionalId)
        message += QStringLiteral("'Profissional' ");
    if (!operatorId)
        message += QStringLiteral("'Operador' ");
    if (m_cart->isEmpty())
        message += QStringLiteral("Produto/Serviço");
    return message;
}

void SalesPage::requestPayment()
{
    const QString missing = missingFieldsMessage();
    if (!missing.isEmpty()) {
        if (m_context.navigator)
            AlertDialog::show(m_context.navigator, icons::Kind::CloseCircle, kRed, QStringLiteral("Campos Vazios"), missing);
        return;
    }
    [](QPointer<SalesPage> page) -> QCoro::Task<> {
        // A sale is only started against an open cashier.
        const bool open = co_await page->ensureCashier();
        if (open && page)
            page->openPayment();
    }(this);
}

QCoro::Task<> SalesPage::showCashierPosition()
{
    QPointer<SalesPage> self(this);
    if (!co_await ensureCashier() || !self)
        co_return;
    ApiService &api = m_context.api;
    const qint64 id = *self->m_cashierCheckId;
    try {
        const QList<CheckCashier> fresh = co_await api.checkCashier();
        const QList<PositionCashier> position = co_await api.getCashierPosition(id);
        Q_UNUSED(fresh);
        Q_UNUSED(position);
        // The position dialog comes with the cashier screens.
    } catch (const ServiceError &e) {
        qWarning("Error loading the cashier position: %s", e.what());
    }
}

} // namespace brisqa
