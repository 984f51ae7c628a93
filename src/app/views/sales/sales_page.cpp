/*
 * Runs the sale screen: quick-pick cards, the cart table, the people panel, the totals and the
 * payment button, with keyboard shortcuts for the same actions. A picked card passes the freeze,
 * stock, price and weight steps before it becomes a row of the cart, whose signals bring the
 * totals up to date. Paying runs in a fixed order: the fields are checked, the cashier is
 * confirmed open, then the payment dialog opens and the cart is frozen until the dialog closes
 * unsold or the submission fails. Code that resumes later, after a network wait or a dialog, holds
 * a QPointer to the page or names the page as its connection context, because the page may be gone
 * by then.
 */
#include "views/sales/sales_page.h"

#include "controllers/cashier_controller.h"
#include "controllers/receipt_printing.h"
#include "controllers/sales_controller.h"
#include "models/sale_cart.h"
#include "shell/app_context.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "views/cashier/position_modal.h"
#include "views/sales/card_item.h"
#include "views/sales/cart_table.h"
#include "views/sales/code_area.h"
#include "views/sales/combo_detail.h"
#include "views/sales/discount.h"
#include "views/sales/modal_customers.h"
#include "views/sales/modal_products.h"
#include "views/sales/modal_professional.h"
#include "views/sales/open_cash_modal.h"
#include "views/sales/people_panel.h"
#include "views/sales/quick_pick_grid.h"
#include "views/sales/sales_modal.h"
#include "widgets/alert_dialog.h"
#include "widgets/icons.h"
#include "widgets/warning_dialog.h"
#include "services/api_service.h"
#include "services/session_store.h"

#include <QFileInfo>
#include "services/text_forms.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// The QPointer turns null when its page is destroyed, so static callers find no page rather than a
// dangling one. The page built last holds it, and an older page destroyed afterwards does not
// clear it.
QPointer<SalesPage> s_current;

const QColor kRed = QColor::fromRgba(0xFFF44336);
const QColor kBlue(0x21, 0x96, 0xF3);

} // namespace

// The order of the steps matters: showPeople and updateTotals write into widgets that
// buildRightPart creates, and the answer of fetchProducts goes into the grid, so widgets come
// first and the fetches last.
SalesPage::SalesPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_cart(new SaleCart(this)), m_cashier(new CashierController(context, this))
{
    setObjectName(QStringLiteral("salesPage"));
    operatorName = context.store.operatorName();
    operatorId = context.store.operatorId();
    operatorPhoto = context.store.operatorPhoto();
    // The operator starts out as the professional too. Picking another professional later replaces
    // these three fields and leaves the operator's as they are.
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
    leftScroll->setFocusPolicy(Qt::NoFocus); // a frame: Tab goes to what is in it
    auto *left = new QWidget(leftScroll);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 4, 0);
    leftLayout->setSpacing(12);
    m_grid = new QuickPickGrid(context.settings.defaultProductImage, this);
    connect(m_grid, &QuickPickGrid::itemPicked, this, &SalesPage::pickItem);
    connect(m_grid, &QuickPickGrid::searchRequested, this, &SalesPage::openProductSearch);
    // The cards scroll on their own, so that the cart below them stays in view.
    m_gridScroll = new QScrollArea(left);
    m_gridScroll->setObjectName(QStringLiteral("quickPickScroll"));
    m_gridScroll->setWidgetResizable(true);
    m_gridScroll->setFrameShape(QFrame::NoFrame);
    m_gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridScroll->setFocusPolicy(Qt::NoFocus);
    m_gridScroll->setWidget(m_grid);
    leftLayout->addWidget(m_gridScroll, 1);
    CartTable::Actions actions;
    actions.increase = [this](int i) { increaseQuantity(i); };
    actions.decrease = [this](int i) { decreaseQuantity(i); };
    actions.discount = [this](int i) { openItemDiscount(i); };
    actions.remove = [this](int i) { confirmRemoveRow(i); };
    actions.comboDetails = [this](int i) { openComboDetails(i); };
    // The table shows the cart through its own pointer to it and sends row buttons back through
    // these actions, so a click and the matching key end in the same page method.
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
    // The quantity methods below pass straight to the cart without testing the freeze, so a
    // refusal by the cart comes back through this signal and gets the same message as a refused
    // card.
    connect(m_cart, &SaleCart::changeRefused, this, &SalesPage::refuseWhileFrozen);
    connect(this, &SalesPage::peopleChanged, this, &SalesPage::showPeople);
    connect(m_cashier, &CashierController::openCashierWanted, this, &SalesPage::offerOpenCashier);
    showPeople();
    updateTotals();

    installKeys();
    // The keyboard starts on the cart.
    m_table->setFocus();

    fetchProducts();
    checkCashier();
    // Set last, so that a static addRow call cannot reach a page whose cart and widgets are still
    // being put together.
    s_current = this;
}

// Gives the page one table of keys, captions and actions, which keys() reads back. Actions on a
// cart row go through selectedRow, so a key with no usable row does nothing.
void SalesPage::installKeys()
{
    auto key = [](Qt::Key k) { return QKeyCombination(k); };
    // Plus and minus pass over rows with weightScale set but work on combos; the discount key
    // below does the opposite, passing over combos and accepting weighed rows.
    const auto changeable = [](const CartRow &r) { return !r.weightScale; };
    const auto discountable = [](const CartRow &r) { return !r.isCombo(); };
    ShortcutTable::install(this, {
        sheetShortcut(this),
        {key(Qt::Key_F2), QStringLiteral("Pesquisar produto"), [this] { openProductSearch(); }},
        {key(Qt::Key_F3), QStringLiteral("Alterar cliente"), [this] { openCustomerPicker(); }},
        {key(Qt::Key_F4), QStringLiteral("Alterar profissional"), [this] { openProfessionalPicker(); }},
        {key(Qt::Key_F5), QStringLiteral("Inserir código"), [this] { m_codeArea->askForCode(); }},
        {key(Qt::Key_F6), QStringLiteral("Desconto do item selecionado"), [this, discountable] {
             if (const std::optional<int> row = selectedRow(discountable))
                 openItemDiscount(*row);
         }},
        {key(Qt::Key_F8), QStringLiteral("Posição do caixa"), [this] { showCashierPosition(); }},
        {key(Qt::Key_F9), QStringLiteral("Realizar pagamento"), [this] {
             // A disabled button stops clicks but not a shortcut, so F9 has to test it. Without
             // this, F9 could ask for payment again after the sale was sent.
             if (m_paymentButton->isEnabled())
                 requestPayment();
         }},
        {key(Qt::Key_Up), QStringLiteral("Selecionar o item anterior"), [this] { m_table->moveSelection(-1); }},
        {key(Qt::Key_Down), QStringLiteral("Selecionar o próximo item"), [this] { m_table->moveSelection(1); }},
        {key(Qt::Key_Plus), QStringLiteral("Aumentar a quantidade do item selecionado"), [this, changeable] {
             if (const std::optional<int> row = selectedRow(changeable))
                 increaseQuantity(*row);
         }},
        {key(Qt::Key_Minus), QStringLiteral("Diminuir a quantidade do item selecionado"), [this, changeable] {
             if (const std::optional<int> row = selectedRow(changeable))
                 decreaseQuantity(*row);
         }},
        {key(Qt::Key_Delete), QStringLiteral("Remover o item selecionado"), [this] {
             if (const std::optional<int> row = selectedRow())
                 confirmRemoveRow(*row);
         }},
    });
}

const QList<Shortcut> &SalesPage::keys() const
{
    return ShortcutTable::of(this)->keys();
}

// Returns the cart index a key should act on, or nothing when no row is selected or the row fails
// the given test. An empty test function accepts the row as it is.
std::optional<int> SalesPage::selectedRow(const std::function<bool(const CartRow &)> &usable)
{
    const int row = m_table->selectedCartRow();
    // Covers both no selection (a negative row) and an index past the end of the cart, before the
    // index is used to read a row.
    if (row < 0 || row >= m_cart->count())
        return std::nullopt;
    // The row a key acts on is in view.
    m_table->selectCartRow(row);
    // Tested after the row is brought into view, so a key that does not apply still shows the row
    // it was aimed at.
    if (usable && !usable(m_cart->row(row)))
        return std::nullopt;
    return row;
}

SalesPage::~SalesPage() = default;

QWidget *SalesPage::buildRightPart()
{
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("rightPart"));
    auto *layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_people = new PeoplePanel(right);
    connect(m_people, &PeoplePanel::professionalTapped, this, &SalesPage::openProfessionalPicker);
    connect(m_people, &PeoplePanel::customerTapped, this, &SalesPage::openCustomerPicker);
    layout->addWidget(m_people);
    // The stretch takes the spare height, which keeps the totals and the payment button at the
    // bottom of the column.
    layout->addStretch();

    auto *totals = new QFrame(right);
    totals->setObjectName(QStringLiteral("totals"));
    auto *grid = new QVBoxLayout(totals);
    grid->setContentsMargins(4, 4, 4, 4);
    // Adds one caption and value pair and returns the value label. The caption doubles as the
    // label's object name, which is how totalLabel finds it, so changing a caption here also
    // changes the name to look up.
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
    // The action is a template parameter because each lambda passed in has its own type. The page
    // is the connection context, so the connection ends with it.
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
    separator();
    // The last document printed in this run, again (Ctrl+R from anywhere on the screen).
    button(QStringLiteral("REIMPRIMIR"), [this] { reprintLastDocument(m_context); });
    auto *reprint = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    reprint->setContext(Qt::WindowShortcut); // while the sale screen shows in the active window
    connect(reprint, &QShortcut::activated, this, [this] { reprintLastDocument(m_context); });
    row->addSpacing(12);
    row->addWidget(createCodeArea());
    row->addStretch();
    return bar;
}

// Sizes follow the window, not this widget. With a window 1000 pixels high the cart may take 600;
// at 250 pixels, 60% would be 150, so the floor of 160 wins and the maximum never falls below the
// minimum set just above it.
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

// Static entry for code that has no pointer to the page. When no sale page exists the call is
// dropped without a message.
void SalesPage::addRow(const QString &name, Quantity quantity, Money amount, qint64 itemId, const QString &itemType,
                       Quantity available, bool weighed, const QJsonArray &children)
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

// Looks the label up by its caption, for example "TOTAL A PAGAR", and gives null when no label has
// that name.
QLabel *SalesPage::totalLabel(const QString &caption) const
{
    return findChild<QLabel *>(caption);
}

namespace {

// How old the kept products may be before a sale screen loads them again: the screen opens
// after every sale, and the whole catalogue need not come with each.
constexpr qint64 kKeptProductsFreshSecs = 15 * 60;

// Whether the company's kept products were written less than that ago.
bool keptProductsFresh(const ApiService &api, const SessionStore &store)
{
    // Without a company there is no kept file to look for, so the answer is "not fresh" and the
    // caller loads the products again.
    const std::optional<qint64> company = store.companyId();
    if (!company)
        return false;
    const QFileInfo kept(api.keptLists()->filePath(*company, KeptLists::List::Products));
    // The limit is 900 seconds: a file written 899 seconds ago is still fresh, one written 900
    // seconds ago is not. A missing file counts as stale.
    return kept.exists() && kept.lastModified().secsTo(QDateTime::currentDateTime()) < kKeptProductsFreshSecs;
}

// Brings the kept products (those the scanner finds by barcode while the back end does not
// answer) up to date; nothing changes when it fails.
QCoro::Task<> refreshKeptProducts(ApiService &api)
{
    // The caller does not wait for this task, so a service error has to be caught and logged here;
    // there is nobody further up to handle it.
    try {
        co_await api.getProducts();
    } catch (const ServiceError &e) {
        qWarning("Kept products not refreshed: %s", e.what());
    }
}

} // namespace

// Loads the quick-pick items and, beside them, starts a refresh of the kept products when those
// are stale. The refresh is not awaited, so the cards do not wait for the larger list.
QCoro::Task<> SalesPage::fetchProducts()
{
    QPointer<SalesPage> self(this);
    ApiService &api = m_context.api;
    if (api.keptLists() && !keptProductsFresh(api, m_context.store))
        refreshKeptProducts(api);
    try {
        Listed<Item> items = co_await api.orKept(api.getItens(), KeptLists::List::Items);
        // The page can be closed during the wait. From here on members are reached through self,
        // and nothing is touched when it is null.
        if (!self)
            co_return;
        self->m_cardProducts = std::move(items.rows);
        // Set when the rows are the kept ones and empty when they came from the server. pickItem
        // and keptStockMessage read it to decide whether to warn about the age of the stock
        // figures.
        self->m_catalogueKeptAt = items.keptAt;
        self->m_grid->setItems(self->m_cardProducts);
        if (items.keptAt && self->m_context.navigator)
            self->m_context.navigator->showMessageBar(self->keptStockMessage());
        // An appointment's service may have been asked for before the items arrived. It must run
        // after m_cardProducts is filled, since that is the list it searches.
        self->addPendingService();
    } catch (const ServiceError &e) {
        // The grid keeps its placeholders.
        qWarning("Error fetching quick-pick items: %s", e.what());
    }
}

QString SalesPage::keptStockMessage() const
{
    if (!m_catalogueKeptAt)
        return {};
    return QStringLiteral("Sem conexão com o servidor: catálogo e estoque da última consulta (%1).")
        .arg(text::dateTime(*m_catalogueKeptAt));
}

std::optional<qint64> SalesPage::cashierCheckId() const
{
    return m_cashier->checkedCashierId();
}

const QList<CheckCashier> &SalesPage::cashierCheck() const
{
    return m_cashier->checkedCashier();
}

QCoro::Task<bool> SalesPage::checkCashier()
{
    return m_cashier->checkCashier();
}

// Reached through the cashier controller's signal. An offer already on screen is not doubled, so
// repeated checks that find no cashier leave one dialog.
void SalesPage::offerOpenCashier()
{
    if (m_openCash || !m_context.navigator)
        return;
    // This screen stays, and its cart with it: once the cashier is open the screen checks again
    // (and goes on to pay when that is what found no cashier), and "Cancelar" only leaves for
    // the sales history when there is no cart to lose.
    const bool thenPay = m_checkingForPayment;
    // thenPay is copied above because requestPayment lowers m_checkingForPayment as soon as its
    // check returns, long before the user has opened the cashier. Paying then starts over with
    // requestPayment, which checks the fields and the cashier again.
    QPointer<SalesPage> page(this);
    OpenCashModal::Then then;
    then.opened = [page, thenPay] {
        if (!page)
            return;
        if (thenPay)
            page->requestPayment();
        else
            page->checkCashier();
    };
    then.staysOnCancel = [page] { return page && !page->m_cart->isEmpty(); };
    m_openCash = OpenCashModal::open(m_context, std::move(then));
}

// Order of the checks: frozen cart, stock, price, then weight. Any of the first three can end the
// pick with the cart unchanged.
void SalesPage::pickItem(const Item &item)
{
    if (refuseWhileFrozen())
        return;
    // While the catalogue is the kept one, its stock figures are the last known: the message
    // bar says so at each check.
    if (m_catalogueKeptAt && m_context.navigator)
        m_context.navigator->showMessageBar(keptStockMessage());
    if (QuickPickGrid::isOutOfStock(item)) {
        if (m_context.navigator)
            WarningDialog::show(m_context.navigator, QStringLiteral("Quantidade insuficiente no estoque!"));
        return;
    }
    // An empty price means the item is not to be sold now, so the pick stops here.
    const std::optional<Money> price = priceToSell(m_context.navigator, item);
    if (!price)
        return;
    auto add = [page = QPointer<SalesPage>(this), item, price = *price](double quantity) {
        if (!page)
            return;
        page->m_cart->addRow(item.name.value_or(QString()), Quantity::fromDouble(quantity), price,
                             item.id.value_or(0), item.type.value_or(QString()),
                             Quantity::fromDouble(item.available.value_or(10.0)),
                             item.captureWeightOnScale.value_or(false), item.items);
    };
    // A weighed item gets its quantity from the dialog, which starts at 1.0; the others go in at
    // once as one unit.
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
        // The type is compared along with the id, so a product and a service with equal ids are
        // not mixed up.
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

// Asks first, then removes the row. The answer arrives later, so only the index and the item id
// are kept, not the row reference, which might no longer be valid.
void SalesPage::confirmRemoveRow(int index)
{
    if (index < 0 || index >= m_cart->count() || !m_context.navigator)
        return;
    const CartRow &r = m_cart->row(index);
    const qint64 id = r.itemId;
    // The text is shown as HTML for the bold name, so the name is escaped; otherwise a "<" or "&"
    // in it would be read as markup.
    const QString text = QStringLiteral("Deseja remover <b>%1</b> da lista de compras?").arg(r.name.toHtmlEscaped());
    AlertDialog::show(m_context.navigator, icons::Kind::Help, kBlue, QStringLiteral("Remover Item"), text,
                      {QStringLiteral("OK"), QStringLiteral("CANCELAR")},
                      [page = QPointer<SalesPage>(this), index, id](const QString &choice) {
                          // Rows may have moved while the question was open. If the index is now
                          // past the end, or holds another item, nothing is removed.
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
    // The dialog hands over the amount and the reason in two separate callbacks. This shared value
    // carries the amount from the first to the second, which applies both to the row together.
    auto applied = std::make_shared<Money>();
    QPointer<SalesPage> page(this);
    DiscountDialog::open(
        m_context.navigator, [applied](Money v) { *applied = v; }, [](Money) {},
        [page, index, id, applied](const QString &reason) {
            // The same test as for removing: a row that has gone or now holds another item does
            // not receive the discount.
            if (!page || index >= page->m_cart->count() || page->m_cart->row(index).itemId != id)
                return;
            page->m_cart->setDiscount(index, *applied, reason);
            page->refreshTable();
        },
        // The discount in place is what the field starts from; the row's gross is the most.
        r.discount, r.gross(), r.discountReason, true);
}

// Reads the totals afresh from the cart and keeps no sum of its own. DESCONTO shows the discounts
// given on items; the general discount belongs to the payment screen.
void SalesPage::updateTotals()
{
    const PaymentLedger::Totals totals = m_cart->totals();
    m_subtotal->setText(totals.gross.toString());
    m_discount->setText(totals.itemDiscounts.toString());
    m_total->setText(totals.total().toString());
}

void SalesPage::refreshTable()
{
    // The refresh comes one second later. With the page as the timer's context, it does not fire
    // on a page that has been destroyed.
    QTimer::singleShot(1000, this, [this] {
        updateTotals();
        m_table->viewport()->update();
    });
}

// An empty result means the sale may go on to payment. Otherwise the missing parts are strung
// together: no professional and an empty cart give "Por favor, preencha o campo 'Profissional'
// Produto/Serviço".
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
    // One payment screen per cart: a second press (a double-click) finds the first one's check
    // still running or its payment screen open.
    if (m_checkingForPayment || m_payment)
        return;
    const QString missing = missingFieldsMessage();
    if (!missing.isEmpty()) {
        if (m_context.navigator)
            AlertDialog::show(m_context.navigator, icons::Kind::CloseCircle, kRed, QStringLiteral("Campos Vazios"), missing);
        return;
    }
    // Raised before the check starts, because offerOpenCashier reads it while the check is still
    // running.
    m_checkingForPayment = true;
    // The page is passed as a parameter, not captured: a coroutine keeps its parameters in its own
    // frame, whereas the captures of this temporary lambda would be gone after the first wait.
    [](QPointer<SalesPage> page) -> QCoro::Task<> {
        // A sale is only started against an open cashier. A check that finds none offers to
        // open one while the flag is up, which tells the offer to pay afterwards.
        const bool open = co_await page->m_cashier->ensureCashier();
        if (!page)
            co_return;
        // Lowered whatever the check found, and before the payment opens. Left up after a check
        // without a cashier, it would make later presses return at the guard above.
        page->m_checkingForPayment = false;
        if (open)
            page->openPayment();
    }(this);
}

// A second press during the fetch is ignored. An empty position opens nothing, and the flag is
// lowered either way so that the next press can try again.
QCoro::Task<> SalesPage::showCashierPosition()
{
    if (m_fetchingPosition)
        co_return;
    m_fetchingPosition = true;
    QPointer<SalesPage> self(this);
    std::optional<CashierController::Position> position = co_await m_cashier->cashierPosition();
    if (!self)
        co_return;
    self->m_fetchingPosition = false;
    if (position && self->m_context.navigator)
        PositionModal::open(self->m_context, std::move(position->position), std::move(position->check));
}

void SalesPage::showPeople()
{
    m_people->setPeople({operatorName, operatorPhoto, professionalName, professionalAvatar, customerId, customerName});
}

void SalesPage::openProfessionalPicker()
{
    QPointer<SalesPage> self(this);
    ModalProfessional::open(m_context, [self](qint64 id, const QString &name, const QString &avatar) {
        if (self)
            self->handleSelectedProfessional(id, name, avatar);
    });
}

void SalesPage::openCustomerPicker()
{
    QPointer<SalesPage> self(this);
    ModalSalesType::open(m_context, [self](std::optional<qint64> id, const QString &name) {
        if (self)
            self->handleSelectedCustomer(id, name);
    });
}

void SalesPage::handleSelectedProfessional(qint64 id, const QString &name, const QString &avatar)
{
    professionalId = id;
    professionalName = name;
    professionalAvatar = avatar;
    emit peopleChanged();
}

void SalesPage::handleSelectedCustomer(std::optional<qint64> id, const QString &name)
{
    customerId = id;
    customerName = name;
    emit peopleChanged();
}

// The parameters hide the fields of the same names in here, so the tests look at the appointment's
// values. A missing customer or professional leaves the present choice in place.
void SalesPage::presetFromAppointment(std::optional<qint64> customerId, const QString &customerName,
                                      std::optional<qint64> professionalId, const QString &professionalName,
                                      const QString &professionalAvatar, std::optional<qint64> serviceId)
{
    if (professionalId)
        handleSelectedProfessional(*professionalId, professionalName, professionalAvatar);
    if (customerId)
        handleSelectedCustomer(customerId, customerName);
    // Kept until the items are there. The call below handles the case where they have already
    // loaded; if not, fetchProducts calls it again when they arrive.
    m_pendingService = serviceId;
    addPendingService();
}

// Adds the appointment's service once it is found among the quick-pick items. When it is not found
// it stays pending for the next load.
void SalesPage::addPendingService()
{
    if (!m_pendingService)
        return;
    for (const Item &item : std::as_const(m_cardProducts)) {
        if (item.id == m_pendingService && item.type == QStringLiteral("Service")) {
            // Cleared before the pick, so the service is offered once even if the pick is refused
            // or another load of the items follows.
            m_pendingService.reset();
            pickItem(item);
            return;
        }
    }
}

// Tests its conditions again because it runs after the wait for the cashier check, during which
// the page's state may have changed.
void SalesPage::openPayment()
{
    if (m_payment || !professionalId || !operatorId || !m_context.navigator)
        return;
    SalesModal *modal = SalesModal::open(m_context, [] {}, m_cart, *professionalId, *operatorId,
                                         cashierCheckId().value_or(-1), customerId);
    // The modal reads its totals from the cart when it opens, and the freeze below follows in the
    // same call, so no cart change can slip in between the two.
    modal->setCatalogue(m_cardProducts);
    // What is paid is what is submitted: the cart stays as it is while it is being paid.
    m_cart->setFrozen(true);
    // Closed, however it closes, the screen no longer counts as open (it is deleted later);
    // closed without a sale, the cart may change again.
    m_payment = modal;
    // After a submitted sale the cart is left frozen here; the controller's state, followed below,
    // decides when it may change again.
    connect(modal, &QDialog::finished, this, [this, modal = QPointer<SalesModal>(modal)] {
        m_payment = nullptr;
        if (modal && !modal->submitted())
            m_cart->setFrozen(false);
    });
    // One sale is recorded once: no new payment, and no change to the cart, while its
    // submission waits for the service, nor once it is recorded; a rejected sale may be
    // changed and paid again.
    SalesController *controller = modal->controller();
    connect(controller, &SalesController::updated, this, [this, controller] {
        const SalesController::SaleState state = controller->saleState();
        // Idle and Failed leave the cart open and the button enabled. Any other state counts as
        // sent: the button is disabled, which also stops F9, and the cart is frozen.
        m_saleSent = state != SalesController::SaleState::Failed && state != SalesController::SaleState::Idle;
        m_paymentButton->setEnabled(!m_saleSent);
        m_cart->setFrozen(m_saleSent);
    });
}

// Returns true when the caller must give up its change, having shown the reason in the message
// bar; false means the cart may be changed.
bool SalesPage::refuseWhileFrozen()
{
    if (!m_cart->isFrozen())
        return false;
    if (m_context.navigator)
        m_context.navigator->showMessageBar(frozenCartMessage());
    return true;
}

QString SalesPage::frozenCartMessage() const
{
    if (!m_cart->isFrozen())
        return {};
    // Tested first because a sent sale is frozen as well, and its message differs: the item can go
    // into the next sale, while an unfinished payment may still be cancelled.
    if (m_saleSent)
        return QStringLiteral("Venda já enviada: o item não foi adicionado. Ele pode entrar na próxima venda.");
    return QStringLiteral("Pagamento em andamento: o carrinho não pode ser alterado.");
}

} // namespace brisqa
