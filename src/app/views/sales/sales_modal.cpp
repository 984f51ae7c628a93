/*
 * Takes the payments for a cart and submits the sale. A PaymentLedger made from the cart's totals
 * holds the payments and the general discount and decides what is accepted; the widgets are
 * redrawn from it. An amount goes from the field to m_amountText, then through pressMethod, and
 * for a card through the card dialog, to takePayment. After a change to the ledger, showLeftToPay
 * has to come before refresh, which writes m_amountText into the field. finalizeSale gathers the
 * cart and the ledger into one submission and hands it to a detached flow.
 */
#include "views/sales/sales_modal.h"

#include "models/local_sale.h"

#include "widgets/dialog_frame.h"
#include "controllers/sales_controller.h"
#include "models/sale_cart.h"
#include "shell/app_context.h"
#include "routes/async_apply.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "views/sales/credit.h"
#include "views/sales/discount.h"
#include "widgets/alert_dialog.h"
#include "widgets/icons.h"
#include "widgets/number_formatter.h"
#include "widgets/shortcuts.h"
#include "services/api_service.h"
#include "services/text_forms.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

const QString kCash = QStringLiteral("Dinheiro");
// Compared with the method's name as loaded: only an exact match opens the card dialog, so a
// method under another name is taken without card details.
const QString kCard = QStringLiteral("Cartão de Crédito");
constexpr int kMethodsPerRow = 3;
constexpr int kMethodKeys = 11; // F1 to F11
// Width of the name part of a payment line. paymentLines pads to it and rebuildLines splits at it,
// so both must use the same value.
constexpr int kNameColumn = 20;

// What the amount field holds for a value: two decimals, a decimal comma, no grouping.
QString fieldText(Money v)
{
    return v.toDecimalText().replace(QLatin1Char('.'), QLatin1Char(','));
}

// Zero for the size or the colour means the default is kept. The colour's alpha is dropped, as
// QColor::name() gives only red, green and blue: 0xFF2E7D32 becomes #2e7d32.
QLabel *label(const QString &text, QWidget *parent, int pointSize = 0, bool bold = false, QRgb color = 0)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    if (pointSize)
        f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    if (color)
        l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()));
    return l;
}

constexpr QRgb kPaidColor = 0xFF2E7D32;   // green
constexpr QRgb kDueColor = 0xFFFFA000;    // amber
constexpr QRgb kChangeColor = 0xFF1565C0; // blue

} // namespace

SalesModal::SalesModal(AppContext &context, std::function<void()> onComplete, SaleCart *cart, qint64 professionalId,
                       qint64 operatorId, qint64 cashierId, std::optional<qint64> customerId, QWidget *parent)
    : QDialog(parent), m_context(context), m_onComplete(std::move(onComplete)), m_cart(cart),
      m_professionalId(professionalId), m_operatorId(operatorId), m_cashierId(cashierId), m_customerId(customerId),
      m_controller(new SalesController(context, this))
{
    // Without a cart the ledger stays as default-made, and finalizeSale refuses to run.
    if (m_cart)
        m_ledger = PaymentLedger(m_cart->totals());
    // Set before the first refresh, which copies it into the field that buildLayout makes.
    m_amountText = fieldText(m_ledger.leftToPay());
    buildLayout();
    refresh();
    // There are no method buttons yet, so this installs just the fixed keys; rebuildMethods
    // installs the table again once the methods are known.
    installKeys();
    fetchPaymentMethods();
    setFocusProxy(m_amount);
}

void SalesModal::installKeys()
{
    // The methods take the function keys in their order on screen; F12 stays for the sheet.
    QList<Shortcut> keys;
    for (int i = 0; i < m_methodButtons.size() && i < kMethodKeys; ++i) {
        // Weak, because rebuildMethods deletes the buttons while a key's action may still refer to
        // one.
        QPointer<QPushButton> button = m_methodButtons.at(i);
        keys.append({methodKey(i), button->text(), [button] {
                         if (button && button->isEnabled())
                             button->click();
                     }});
    }
    keys.append({QKeyCombination(Qt::Key_Return), QStringLiteral("Finalizar venda"), [this] {
                     if (m_finish->isEnabled())
                         finalizeSale();
                 }});
    keys.append({QKeyCombination(Qt::Key_F6), QStringLiteral("Desconto geral"), [this] { openGeneralDiscount(); }});
    // Goes through reject, so Escape asks the same question as the button when payments would be
    // lost.
    keys.append({QKeyCombination(Qt::Key_Escape), QStringLiteral("Cancelar"), [this] { reject(); }});
    keys.append(sheetShortcut(this, QKeyCombination(Qt::Key_F12)));
    ShortcutTable::install(this, std::move(keys));
}

// Qt numbers the function keys in sequence, so index 0 gives F1 and 10 gives F11. Both callers
// keep the index below kMethodKeys.
QKeyCombination SalesModal::methodKey(int index)
{
    return QKeyCombination(Qt::Key(Qt::Key_F1 + index));
}

SalesModal::~SalesModal() = default;

// Needs context.navigator. The cart is kept as a plain pointer and read again in finalizeSale, so
// it has to live at least until then.
SalesModal *SalesModal::open(AppContext &context, std::function<void()> onComplete, SaleCart *cart,
                             qint64 professionalId, qint64 operatorId, qint64 cashierId,
                             std::optional<qint64> customerId)
{
    auto *modal = new SalesModal(context, std::move(onComplete), cart, professionalId, operatorId, cashierId,
                                 customerId, context.navigator->window());
    context.navigator->push(modal, Navigator::Outside::Closes);
    return modal;
}

void SalesModal::fetchPaymentMethods()
{
    // Offline, the methods last loaded: cash at least is taken without the back end.
    ApiService &api = m_context.api;
    applyWhenLoaded<Listed<Payment>>(this, api.orKept(api.getPayment(), KeptLists::List::PaymentMethods), [this](Listed<Payment> methods) {
        m_paymentMethods = std::move(methods.rows);
        // The buttons are rebuilt before refresh, which goes through them by index into
        // m_paymentMethods: the two lists must match in length and order.
        rebuildMethods();
        refresh();
    }, "Error fetching payment methods");
}

// Makes the widgets and their connections once. The amount and the summary values are left empty
// for refresh, and the method grid for rebuildMethods.
void SalesModal::buildLayout()
{
    setWindowTitle(QStringLiteral("EFETUAR PAGAMENTO DO PEDIDO DE VENDA"));
    setAccessibleName(windowTitle());
    setMinimumSize(960, 560);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(16);
    auto *title = new QLabel(windowTitle(), this);
    theme::setVariant(title, "dialogTitle");
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(24);
    outer->addLayout(columns, 1);

    // Left: the amount and the payment methods.
    auto *left = new QVBoxLayout;
    left->setSpacing(16);
    auto *amountFrame = new QFrame(this);
    amountFrame->setObjectName(QStringLiteral("amountFrame"));
    amountFrame->setStyleSheet(QStringLiteral("#amountFrame { border-bottom: 2px solid %1; }")
                                   .arg(QColor::fromRgba(theme::primary).name()));
    auto *amountRow = new QHBoxLayout(amountFrame);
    amountRow->setContentsMargins(0, 0, 0, 4);
    amountRow->addStretch();
    auto *prefix = label(QStringLiteral("R$ "), amountFrame, 40, true);
    prefix->setObjectName(QStringLiteral("amountPrefix"));
    m_amount = new QLineEdit(amountFrame);
    m_amount->setObjectName(QStringLiteral("amount"));
    m_amount->setAccessibleName(QStringLiteral("Valor"));
    m_amount->setFrame(false);
    m_amount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont big = m_amount->font();
    big.setPointSize(40);
    big.setBold(true);
    m_amount->setFont(big);
    m_amount->setStyleSheet(QStringLiteral("background: transparent;"));
    CustomNumberTextInputFormatter::attach(m_amount, CustomNumberTextInputFormatter::Variant::Money);
    m_amount->installEventFilter(this);
    // textEdited is sent for the user's typing but not for setText, so refresh can write to the
    // field without being called again from here.
    connect(m_amount, &QLineEdit::textEdited, this, [this] {
        m_amountText = m_amount->text();
        refresh();
    });
    // The field is as wide as its text, so that the prefix and the amount stay centred together.
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_amount->setFixedWidth(m_amount->fontMetrics().horizontalAdvance(t + QStringLiteral("00")) + 8);
    });
    amountRow->addWidget(prefix);
    amountRow->addWidget(m_amount);
    // A starting width, since textChanged has not fired yet.
    m_amount->setFixedWidth(m_amount->fontMetrics().horizontalAdvance(QStringLiteral("0,0000")) + 8);
    amountRow->addStretch();
    left->addWidget(amountFrame);

    auto *methodScroll = new QScrollArea(this);
    methodScroll->setObjectName(QStringLiteral("methods"));
    methodScroll->setWidgetResizable(true);
    methodScroll->setFrameShape(QFrame::NoFrame);
    m_methodArea = new QWidget(methodScroll);
    auto *methodHolder = new QVBoxLayout(m_methodArea);
    methodHolder->setContentsMargins(0, 0, 0, 0);
    m_methodGrid = new QGridLayout;
    m_methodGrid->setSpacing(10);
    methodHolder->addLayout(m_methodGrid);
    methodHolder->addStretch();
    methodScroll->setWidget(m_methodArea);
    left->addWidget(methodScroll, 1);
    columns->addLayout(left, 3);

    // Right: the payments and the summary.
    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(label(QStringLiteral("Pagamento(s)"), this, 14, true));
    auto *linesScroll = new QScrollArea(this);
    linesScroll->setObjectName(QStringLiteral("paymentLines"));
    linesScroll->setWidgetResizable(true);
    linesScroll->setFrameShape(QFrame::NoFrame);
    m_linesArea = new QWidget(linesScroll);
    m_linesLayout = new QVBoxLayout(m_linesArea);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(2);
    linesScroll->setWidget(m_linesArea);
    right->addWidget(linesScroll, 1);

    auto *summary = new QGridLayout;
    summary->setHorizontalSpacing(12);
    summary->setVerticalSpacing(6);
    struct Line {
        QString caption;
        QRgb color;
        bool bold;
    };
    // The caption is also the value label's object name and the key summaryValue looks it up by.
    // refresh uses the result without a null check, so a caption changed here must be changed
    // there too.
    const QList<Line> lines = {
        {QStringLiteral("SUBTOTAL"), 0, false},       {QStringLiteral("DESCONTO NOS ITENS"), 0, false},
        {QStringLiteral("DESCONTO GERAL"), 0, false}, {QStringLiteral("TOTAL"), 0, true},
        {QStringLiteral("PAGO"), kPaidColor, true},   {QStringLiteral("A PAGAR"), kDueColor, true},
        {QStringLiteral("TROCO"), kChangeColor, true},
    };
    int r = 0;
    for (const Line &line : lines) {
        QLabel *caption = label(line.caption, this, 12, line.bold, line.color);
        QLabel *value = label(QString(), this, 12, line.bold, line.color);
        value->setObjectName(line.caption);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        summary->addWidget(caption, r, 0);
        summary->addWidget(value, r, 1);
        m_summary.append({line.caption, value});
        if (line.caption == QLatin1String("DESCONTO GERAL")) {
            m_discountEdit = new QToolButton(this);
            m_discountEdit->setObjectName(QStringLiteral("editDiscount"));
            m_discountEdit->setAccessibleName(QStringLiteral("Alterar desconto geral"));
            m_discountEdit->setIcon(icons::icon(icons::Kind::Edit, QColor::fromRgba(theme::primary), 18));
            m_discountEdit->setAutoRaise(true);
            connect(m_discountEdit, &QToolButton::clicked, this, &SalesModal::openGeneralDiscount);
            // Lets a click on the discount value open the same dialog as the pencil; eventFilter
            // handles it.
            value->installEventFilter(this);
            summary->addWidget(m_discountEdit, r, 2);
        }
        // Kept so that refresh can hide the caption together with its value.
        if (line.caption == QLatin1String("TROCO"))
            m_changeCaption = caption;
        ++r;
    }
    summary->setColumnStretch(1, 1);
    // Keeps the pencil's room while it is hidden, so the values do not shift sideways.
    summary->setColumnMinimumWidth(2, 28);
    right->addLayout(summary);
    columns->addLayout(right, 2);

    const DialogButtonRow actions = dialogButtonRow(this, {{QStringLiteral("Cancelar"), QStringLiteral("cancel")},
                                                           {QStringLiteral("Finalizar venda"), QStringLiteral("finish"), "success"}});
    m_cancel = actions.buttons[0];
    m_finish = actions.buttons[1];
    for (QPushButton *b : actions.buttons)
        b->setMinimumHeight(40);
    outer->addLayout(actions.layout);
    connect(m_cancel, &QPushButton::clicked, this, &SalesModal::reject);
    connect(m_finish, &QPushButton::clicked, this, &SalesModal::finalizeSale);
    // Comes last because it ends in orderTabs, which needs the pencil and both action buttons to
    // exist.
    rebuildLines();
}

// Replaces the buttons after the methods have loaded. They can be deleted at once, as the call
// does not come from a click on one of them; a deleted widget also leaves the grid.
void SalesModal::rebuildMethods()
{
    qDeleteAll(m_methodButtons);
    m_methodButtons.clear();
    for (int i = 0; i < m_paymentMethods.size(); ++i) {
        const Payment method = m_paymentMethods.at(i);
        auto *button = new QPushButton(method.name.value_or(QString()), m_methodArea);
        button->setObjectName(QStringLiteral("method"));
        button->setMinimumHeight(56);
        // In a QDialog an auto-default button can answer Enter, which here is meant for finishing
        // the sale.
        button->setAutoDefault(false);
        theme::setVariant(button, "raised");
        // The method is captured by value, so the button does not depend on m_paymentMethods
        // staying unchanged.
        connect(button, &QPushButton::clicked, this, [this, method] { pressMethod(method); });
        if (i < kMethodKeys) {
            // The key of the method, small in the button's corner.
            const QString keyText = ShortcutTable::keyText(methodKey(i));
            auto *keyLabel = new QLabel(keyText, button);
            keyLabel->setObjectName(QStringLiteral("methodKey"));
            // Without this, a click on the corner text would land on the label instead of the
            // button.
            keyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
            keyLabel->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 190); background: transparent; font-size: 8pt; font-weight: 600;"));
            keyLabel->move(6, 3);
            button->setAccessibleDescription(QStringLiteral("Tecla ") + keyText);
        }
        // Filled row by row, three to a row: the fifth method, with i = 4, goes to row 1, column
        // 1.
        m_methodGrid->addWidget(button, i / kMethodsPerRow, i % kMethodsPerRow);
        m_methodButtons << button;
    }
    // The new buttons need keys of their own and a place in the tab order; the old entries refer
    // to deleted ones.
    installKeys();
    orderTabs();
}

void SalesModal::orderTabs()
{
    // Reading order: the amount and the methods on the left, then the payments and the summary
    // on the right, then the buttons. Controls made after the screen opened would otherwise
    // come last.
    QList<QWidget *> order{m_amount};
    for (QPushButton *b : std::as_const(m_methodButtons))
        order << b;
    for (QToolButton *b : std::as_const(m_removeButtons))
        order << b;
    order << m_discountEdit << m_cancel << m_finish;
    // setTabOrder links just two widgets, so the chain is built pair by pair from the front.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void SalesModal::rebuildLines()
{
    // A bin may be in the middle of its click: the old rows go once it has returned.
    while (QLayoutItem *item = m_linesLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Cleared before orderTabs runs below, so that it does not link the bins now waiting for
    // deletion.
    m_removeButtons.clear();
    // One line for each payment, in the ledger's order, so the index of a line is also the index
    // of its payment.
    const QStringList lines = paymentLines();
    if (lines.isEmpty()) {
        QLabel *none = label(QStringLiteral("Nenhum pagamento adicionado"), m_linesArea);
        none->setObjectName(QStringLiteral("noPayments"));
        m_linesLayout->addWidget(none);
    }
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        auto *row = new QWidget(m_linesArea);
        row->setObjectName(QStringLiteral("paymentLine"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(label(line.left(kNameColumn), row, 0, true));
        h->addStretch();
        // Takes the part after the name, drops the padding at its ends and shows a decimal comma:
        // "R$" with a padded "12.50" becomes "R$     12,50".
        h->addWidget(label(line.mid(kNameColumn).trimmed().replace(QLatin1Char('.'), QLatin1Char(',')), row));
        auto *bin = new QToolButton(row);
        bin->setObjectName(QStringLiteral("remove"));
        bin->setAccessibleName(QStringLiteral("Remover pagamento"));
        bin->setIcon(icons::icon(icons::Kind::Delete, QColor(Qt::red), 20));
        bin->setAutoRaise(true);
        // The index holds until the list next changes; removePayment then rebuilds the rows, which
        // gives the remaining bins new indexes.
        connect(bin, &QToolButton::clicked, this, [this, i] { removePayment(i); });
        h->addWidget(bin);
        m_linesLayout->addWidget(row);
        m_removeButtons << bin;
    }
    m_linesLayout->addStretch();
    orderTabs();
}

// Reads m_amountText rather than the field, which shows 0,00 once nothing is left to pay.
std::optional<Money> SalesModal::typedAmount() const
{
    return Money::fromTyped(m_amountText);
}

// Asks the ledger about a trial payment with just the name and the amount, without adding it. The
// same test enables the button and guards the press, so the two cannot disagree. Text that is not
// an amount disables the method.
bool SalesModal::methodEnabled(const Payment &method) const
{
    const std::optional<Money> typed = typedAmount();
    if (!typed)
        return false;
    LedgerPayment payment;
    payment.methodName = method.name.value_or(QString());
    payment.amount = *typed;
    return m_ledger.accepts(payment);
}

// Redraws the field, the buttons and the summary from the ledger and m_amountText, changing
// neither, so it can be called at any time after buildLayout.
void SalesModal::refresh()
{
    const bool settled = m_ledger.leftToPay().isZero();
    const QString shown = settled ? QStringLiteral("0,00") : m_amountText;
    // While the user types, the two texts are already equal and the field is left alone, which
    // keeps the cursor where it is.
    if (m_amount->text() != shown) {
        m_amount->setText(shown);
        // The amount was replaced under the cursor, so it is selected for the next digit to
        // overwrite.
        if (m_amount->hasFocus() && !settled)
            m_amount->selectAll();
    }
    // Nothing is typed while nothing is left to pay.
    m_amount->setReadOnly(settled);
    for (int i = 0; i < m_methodButtons.size(); ++i)
        m_methodButtons.at(i)->setEnabled(methodEnabled(m_paymentMethods.at(i)));

    const PaymentLedger::Totals &totals = m_ledger.totals();
    summaryValue(QStringLiteral("SUBTOTAL"))->setText(totals.gross.toString());
    summaryValue(QStringLiteral("DESCONTO NOS ITENS"))->setText(totals.itemDiscounts.toString());
    summaryValue(QStringLiteral("DESCONTO GERAL"))->setText(m_ledger.generalDiscount().toString());
    summaryValue(QStringLiteral("TOTAL"))->setText(m_ledger.totalDue().toString());
    summaryValue(QStringLiteral("PAGO"))->setText(m_ledger.paid().toString());
    summaryValue(QStringLiteral("A PAGAR"))->setText(m_ledger.leftToPay().toString());
    // The change row is shown only when there is change to give; otherwise its caption and value
    // are both hidden.
    const bool change = !m_ledger.change().isZero();
    summaryValue(QStringLiteral("TROCO"))->setText(change ? m_ledger.change().toString() : QString());
    summaryValue(QStringLiteral("TROCO"))->setVisible(change);
    m_changeCaption->setVisible(change);
    m_discountEdit->setVisible(m_ledger.generalDiscountEditable());
    // Stays disabled after submission, even if the ledger could still be finalized.
    m_finish->setEnabled(m_ledger.canFinalize() && !m_submitted);
}

// The first button with this text, or null when there is none.
QPushButton *SalesModal::methodButton(const QString &name) const
{
    for (QPushButton *b : m_methodButtons)
        if (b->text() == name)
            return b;
    return nullptr;
}

QLabel *SalesModal::summaryValue(const QString &caption) const
{
    for (const auto &[c, value] : m_summary)
        if (c == caption)
            return value;
    return nullptr;
}

void SalesModal::pressMethod(const Payment &method)
{
    // One payment per press: the card dialog or the close question is still open, or this is
    // the second click of a double-click on the method just taken.
    if (pendingDialog() || m_submitted || !methodEnabled(method))
        return;
    const QString name = method.name.value_or(QString());
    // Applies to the same method only: a different one pressed right after goes through. The clock
    // starts in takePayment, so a refused payment does not hold up the next press. With an
    // interval of 400 ms, a second press after 150 ms is dropped and one after 500 ms counts.
    if (name == m_lastMethod && m_lastTaken.isValid()
        && m_lastTaken.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval())
        return;
    // Always holds a value here, as methodEnabled answers false without one.
    const Money amount = *typedAmount();
    if (name == kCard) {
        QPointer<SalesModal> self(this);
        // The method and the amount are fixed at the press. The weak pointer covers an answer that
        // comes after this screen has gone.
        m_pending = CreditDialog::open(m_context, amount.toDecimalText(), [self, method, amount](const PaymentDetails &details) {
            if (self)
                self->takePayment(method, amount, &details);
        });
        return;
    }
    takePayment(method, amount, nullptr);
}

// Adds the payment to the ledger and prepares the field for the next one. `card` is null for every
// method but the card.
void SalesModal::takePayment(const Payment &method, Money amount, const PaymentDetails *card)
{
    LedgerPayment payment;
    payment.methodId = method.id.value_or(0);
    payment.methodName = method.name.value_or(QString());
    payment.amount = amount;
    if (card) {
        // The dialog gives text, and text that is not a number becomes 0. That flagId is set at
        // all is what marks a card payment later in payments(), whatever its value.
        payment.flagId = card->flagId.toLongLong();
        payment.parcels = card->parcels.toInt();
        payment.nsu = card->nsu;
    }
    // A refusal by the ledger leaves the screen and the double-click clock as they were.
    if (!m_ledger.addPayment(payment))
        return;
    m_lastMethod = payment.methodName;
    m_lastTaken.start();
    // Offers the rest as the next amount: with 70.00 still to pay, the field shows 70,00.
    showLeftToPay();
    rebuildLines();
    refresh();
    m_amount->setFocus();
    selectAmountLater();
}

// The payments as the service receives them. "parcels" is text: the number for a payment with a
// card flag, a single blank for the others. The flag and nsu keys are added only when there is a
// flag.
QList<JsonNode> SalesModal::payments() const
{
    QList<JsonNode> out;
    for (const LedgerPayment &p : m_ledger.payments()) {
        JsonNode element = JsonNode::object({
            {QStringLiteral("company_payment_method_id"), p.methodId},
            {QStringLiteral("amount"), p.amount.toJson()},
            {QStringLiteral("change"), 0},
            {QStringLiteral("parcels"), p.flagId ? QString::number(p.parcels) : QStringLiteral(" ")},
        });
        if (p.flagId) {
            element.insert(QStringLiteral("payment_method_flag_id"), *p.flagId);
            element.insert(QStringLiteral("nsu"), p.nsu);
        }
        out << element;
    }
    return out;
}

// Fixed-width text: the name cut or padded to 20 characters, "R$", then the amount right-aligned
// in 10 and padded to 20, which makes 42. "Dinheiro" with 12.50 gets 12 blanks after the name and
// 5 before the amount. rebuildLines takes these lines apart again.
QStringList SalesModal::paymentLines() const
{
    QStringList out;
    for (const LedgerPayment &p : m_ledger.payments())
        out << p.methodName.left(kNameColumn).leftJustified(kNameColumn, QLatin1Char(' ')) + QStringLiteral("R$")
                + p.amount.toDecimalText().rightJustified(10, QLatin1Char(' ')).leftJustified(20, QLatin1Char(' '));
    return out;
}

// Does nothing once the sale is submitted or when the ledger refuses the index. Otherwise the
// field is reset to what is now left to pay, replacing anything typed.
void SalesModal::removePayment(int index)
{
    if (m_submitted || !m_ledger.removePayment(index))
        return;
    showLeftToPay();
    rebuildLines();
    refresh();
}

// Returns false, with nothing changed, when the sale is submitted or the ledger refuses the
// amount. The payment rows are not rebuilt, since a discount does not alter them.
bool SalesModal::applyGeneralDiscount(Money d)
{
    if (m_submitted || !m_ledger.setGeneralDiscount(d))
        return false;
    showLeftToPay();
    refresh();
    return true;
}

// Reached from the pencil, the discount value and a key, so the conditions are tested here and not
// at each of them.
void SalesModal::openGeneralDiscount()
{
    if (pendingDialog() || m_submitted || !m_ledger.generalDiscountEditable() || !m_context.navigator)
        return;
    QPointer<SalesModal> self(this);
    // Only the first callback acts; the others are deliberately empty. The dialog receives the
    // present discount and the highest one the ledger allows.
    m_pending = DiscountDialog::open(
        m_context.navigator,
        [self](Money d) {
            if (self)
                self->applyGeneralDiscount(d);
        },
        [](Money) {}, [](const QString &) {}, m_ledger.generalDiscount(), m_ledger.maxGeneralDiscount(), QString(),
        false);
}

// Collects everything the submission needs while the cart and this screen are still there, then
// starts the flow, tells the caller and closes.
void SalesModal::finalizeSale()
{
    if (!m_ledger.canFinalize() || !m_cart || m_submitted)
        return;
    // Set before anything else, so a second click or Enter stops at the test above and the sale
    // goes out once. It also makes reject close without a question.
    m_submitted = true;
    SalesController::Submission sale;
    sale.customerId = m_customerId;
    sale.total = m_ledger.totalDue();
    sale.subtotal = m_ledger.totals().gross;
    // Both kinds of discount are sent as one sum: 5.00 on the items and 3.00 in general give 8.00.
    sale.discount = m_ledger.totals().itemDiscounts + m_ledger.generalDiscount();
    sale.cashierId = m_cashierId;
    sale.salesmanId = m_professionalId;
    sale.payments = payments();
    sale.saleItems = m_cart->saleItemElements();
    sale.saleKey = m_cart->saleKeyForSubmission();
    QList<LocalPayment> paid;
    for (const LedgerPayment &p : m_ledger.payments())
        paid << LocalPayment{p.methodId, p.amount};
    sale.fiscalSale = localSale(*m_cart, m_catalogue, paid, m_paymentMethods, {sale.total, sale.subtotal, sale.discount});
    // One cash payment among several is enough to set it.
    for (const LedgerPayment &p : m_ledger.payments())
        sale.paidInCash = sale.paidInCash || p.isCash();
    // The sale outlives this screen: its controller goes to the navigator until the sale is
    // settled.
    startDetachedFlow(m_context.navigator, m_controller,
                      [sale](SalesController *controller) { return controller->create(sale); });
    // Runs after the cart has been read and before the dialog closes. An empty function is
    // allowed.
    if (m_onComplete)
        m_onComplete();
    accept();
}

// Closes at once when the question was already answered, the sale was submitted, there is neither
// a payment nor a discount to lose, or there is no navigator to ask with. Otherwise it asks first,
// and the dialog stays open meanwhile.
void SalesModal::reject()
{
    if (m_confirmedClose || m_submitted || (m_ledger.payments().isEmpty() && m_ledger.generalDiscount().isZero())
        || !m_context.navigator) {
        QDialog::reject();
        return;
    }
    // With another dialog still open, the request is ignored instead of putting a second question
    // on top.
    if (pendingDialog())
        return;
    QPointer<SalesModal> self(this);
    m_pending = AlertDialog::show(m_context.navigator, icons::Kind::Help, QColor(0x21, 0x96, 0xF3),
                                  QStringLiteral("Cancelar pagamento"),
                                  QStringLiteral("Os pagamentos e o desconto lançados serão descartados. Deseja sair?"),
                                  // Keeping the payments comes first, and the keyboard starts on it.
                                  {QStringLiteral("CONTINUAR"), QStringLiteral("SAIR")}, [self](const QString &choice) {
                                      if (!self || choice != QLatin1String("SAIR"))
                                          return;
                                      // The flag must be set before the second call, which would
                                      // otherwise ask again.
                                      self->m_confirmedClose = true;
                                      self->reject();
                                  });
}

// Changes only the stored text; the field follows at the next refresh.
void SalesModal::showLeftToPay()
{
    m_amountText = fieldText(m_ledger.leftToPay());
}

// The zero timer waits until the current event has been handled, since a click or focus change
// still under way could undo the selection. A read-only field, with nothing left to pay, is not
// selected.
void SalesModal::selectAmountLater()
{
    QPointer<QLineEdit> edit(m_amount);
    QTimer::singleShot(0, this, [edit] {
        if (edit && !edit->isReadOnly())
            edit->selectAll();
    });
}

void SalesModal::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A show event can come more than once for the same dialog; only the first moves the focus, so
    // a later one does not disturb what is being typed.
    if (!m_selectedOnce) {
        m_selectedOnce = true;
        m_amount->setFocus();
        selectAmountLater();
    }
}

// Selects the whole amount on release, after the press has placed the cursor, and lets the event
// go on. A click on the discount value is consumed here. While the summary is still being built,
// summaryValue returns null, which matches no watched object.
bool SalesModal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_amount && event->type() == QEvent::MouseButtonRelease) {
        m_amount->selectAll();
    } else if (watched == summaryValue(QStringLiteral("DESCONTO GERAL")) && event->type() == QEvent::MouseButtonRelease) {
        openGeneralDiscount();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace brisqa
