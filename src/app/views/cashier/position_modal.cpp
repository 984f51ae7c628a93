/*
 * Builds the cash position dialog from one position and one check record and leads from there to
 * the dialogs that act on that cashier. The constructor copies the first element of each list and
 * turns the figures into lines in m_linesBox; each line is also recorded in m_values, which the
 * caption lookups read. open() is the guarded way in, as it refuses empty lists before the
 * constructor can fall back on default records. The button handlers take the cashier's id, start
 * amount and closing amount from those copies, so the figures shown stay as they were when the
 * dialog was built. Only the sales have to be fetched first.
 */
#include "views/cashier/position_modal.h"

#include "controllers/receipt_printing.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "views/cashier/cashier_texts.h"
#include "views/cashier/edit_modal.h"
#include "views/cashier/entry_page.h"
#include "views/cashier/fechar_caixa_modal.h"
#include "views/cashier/sales_cashier.h"
#include "widgets/dialog_frame.h"
#include "widgets/icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

const QString kRed = QStringLiteral("#D32F2F");
const QString kGreen = QStringLiteral("#388E3C");

// "R$" and the amount text of a figure, "R$ -" when it is not a number.
QString figure(const std::optional<QString> &decimalText)
{
    return QStringLiteral("R$") + cashierText::amountOr(decimalText, QStringLiteral("\u00A0-"));
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

} // namespace

// value(0) gives a default-constructed record for an empty list, so the constructor itself does
// not fail on one. m_closing is computed from m_position, which works because m_position is
// declared before it in the class; members are initialised in declaration order, so keep that
// order.
PositionModal::PositionModal(AppContext &context, QList<PositionCashier> position, QList<CheckCashier> check,
                             QWidget *parent)
    : QDialog(parent), m_context(context), m_position(position.value(0)), m_check(check.value(0)),
      m_closing(Money::fromDecimalText(m_position.closing))
{
    setObjectName(QStringLiteral("positionModal"));
    // Two fifths of the window wide.
    const int width = parent ? qMax(360, parent->width() * 2 / 5) : 480;
    // A parent 1200 wide gives 1200 * 2 / 5 = 480; one 800 wide gives 320, which is raised to 360.
    // Setting the same minimum and maximum below fixes the width while the height stays free to
    // follow the number of lines.
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("POSIÇÃO ATUAL DO CAIXA"), width, 10);
    setMinimumWidth(width);
    setMaximumWidth(width);

    // The box and its vertical layout must exist before the first addLine(), which appends to that
    // layout.
    m_linesBox = new QWidget(this);
    auto *lines = new QVBoxLayout(m_linesBox);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    layout->addWidget(m_linesBox);

    // The start amount: the whole line, on grey, changes it.
    m_startLine = new QPushButton(m_linesBox);
    m_startLine->setObjectName(QStringLiteral("startAmount"));
    m_startLine->setCursor(Qt::PointingHandCursor);
    m_startLine->setStyleSheet(QStringLiteral("QPushButton#startAmount { background: #EEEEEE; border: none; text-align: left; }"
                                              "QPushButton#startAmount:focus { border: 2px solid #FFB300; }"));
    m_startLine->setMinimumHeight(44);
    // The button carries no text of its own: its caption, value and icon are labels laid out
    // inside it. That is why the accessible name is put together by hand further down, and why
    // button() cannot find this line by its caption.
    auto *startRow = new QHBoxLayout(m_startLine);
    startRow->setContentsMargins(10, 6, 10, 6);
    auto *startCaption = new QLabel(QStringLiteral("Valor de abertura:"), m_startLine);
    auto *startValue = new QLabel(figure(m_check.startAmount), m_startLine);
    startValue->setObjectName(QStringLiteral("value"));
    auto *editIcon = new QLabel(m_startLine);
    editIcon->setPixmap(icons::icon(icons::Kind::Edit, QColor::fromRgba(theme::primary), 18).pixmap(18, 18));
    startRow->addWidget(startCaption);
    startRow->addStretch();
    startRow->addWidget(startValue);
    startRow->addWidget(editIcon);
    m_startLine->setAccessibleName(startCaption->text() + QLatin1Char(' ') + startValue->text());
    lines->addWidget(m_startLine);
    lines->addWidget(divider(m_linesBox));
    // This line does not go through addLine(), so it is recorded here by hand. Being recorded
    // first keeps captions() in the order shown.
    m_values.add(startCaption->text(), startValue);
    connect(m_startLine, &QPushButton::clicked, this, &PositionModal::editStartAmount);

    // The payment method's name becomes the caption of its line. If two entries share a name both
    // lines are shown, but valueOf() finds the first one.
    for (const QJsonValue &payment : std::as_const(m_position.payments)) {
        const QJsonObject p = payment.toObject();
        addLine(p.value(QLatin1String("name")).toString(),
                QStringLiteral("R$") + cashierText::amountOr(p.value(QLatin1String("total")), QStringLiteral("\u00A0-")));
    }
    addLine(QStringLiteral("Despesas:"), figure(m_position.outgoing), kRed);
    addLine(QStringLiteral("Sangrias:"), figure(m_position.pickup), kRed);
    addLine(QStringLiteral("Complementos:"), figure(m_position.complement), kGreen);
    addLine(QStringLiteral("Total de Vendas:"), figure(m_position.total));
    addLine(QStringLiteral("Valor de Fechamento:"), figure(m_position.closing), QString(), true);

    layout->addSpacing(8);
    // Rows of two: the dialog is only two fifths of the window wide.
    auto *buttons = new QGridLayout;
    buttons->setSpacing(8);
    // `at` is the button's place in reading order: 3 goes to row 3 / 2 = 1, column 3 % 2 = 1. From
    // 4 on the button is created but not placed, and the caller has to add it to the grid.
    auto add = [this, buttons](const QString &text, const char *name, const char *variant, int at) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        theme::setVariant(b, variant);
        // Push buttons in a QDialog are auto-default, so Enter could press one of them without its
        // having been chosen.
        b->setAutoDefault(false);
        b->setMinimumHeight(36);
        if (at < 4)
            buttons->addWidget(b, at / 2, at % 2);
        return b;
    };
    // With the cash drawer: "ABRIR GAVETA" beside "FECHAR CAIXA", "FECHAR" below across both.
    const bool drawer = m_context.settings.cashDrawer;
    QPushButton *entries = add(QStringLiteral("LANÇAMENTOS"), "entries", "outlined", 0);
    QPushButton *sales = add(QStringLiteral("VENDAS"), "sales", "outlined", 1);
    if (drawer) {
        QPushButton *open = add(QStringLiteral("ABRIR GAVETA"), "openDrawer", "outlined", 2);
        connect(open, &QPushButton::clicked, this, [this] { openCashDrawer(m_context); });
    }
    // Without the drawer button the later places move up by one: closing takes 2 and the way back
    // takes 3, which fills the second row. With it they take 3 and 4, and 4 is placed separately
    // below.
    QPushButton *close = add(QStringLiteral("FECHAR CAIXA"), "closeCashier", "success", drawer ? 3 : 2);
    QPushButton *back = add(QStringLiteral("FECHAR"), "close", "text", drawer ? 4 : 3);
    if (drawer)
        buttons->addWidget(back, 2, 0, 1, 2);
    layout->addLayout(buttons);
    connect(entries, &QPushButton::clicked, this, &PositionModal::openEntries);
    connect(sales, &QPushButton::clicked, this, &PositionModal::openSales);
    connect(close, &QPushButton::clicked, this, &PositionModal::openClose);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    // Without an expected closing amount there is nothing to close the cashier with.
    close->setEnabled(m_closing.has_value());
}

PositionModal *PositionModal::open(AppContext &context, QList<PositionCashier> position, QList<CheckCashier> check)
{
    // Callers must expect nullptr: nothing is shown when either list is empty or there is no
    // navigator to show it on.
    if (position.isEmpty() || check.isEmpty() || !context.navigator)
        return nullptr;
    auto *dialog = new PositionModal(context, std::move(position), std::move(check), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

// Appends one caption and value row with a divider below it and records the value label under its
// caption. Colour and size apply to both labels; an empty colour leaves the default one. Lines
// appear in the order of the calls.
QLabel *PositionModal::addLine(const QString &caption, const QString &amount, const QString &colour, bool large)
{
    auto *row = new QWidget(m_linesBox);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(10, 8, 10, 8);
    auto *captionLabel = new QLabel(caption, row);
    auto *value = new QLabel(amount, row);
    value->setObjectName(QStringLiteral("value"));
    QString style;
    if (!colour.isEmpty())
        style += QStringLiteral("color: %1;").arg(colour);
    if (large)
        style += QStringLiteral("font-weight: bold; font-size: 14pt;");
    captionLabel->setStyleSheet(style);
    captionLabel->setWordWrap(true);
    value->setStyleSheet(style);
    h->addWidget(captionLabel, 1);
    h->addWidget(value);
    auto *box = static_cast<QVBoxLayout *>(m_linesBox->layout());
    box->addWidget(row);
    box->addWidget(divider(m_linesBox));
    m_values.add(caption, value);
    return value;
}

// The text must match exactly, so "FECHAR" does not find "FECHAR CAIXA".
QPushButton *PositionModal::button(const QString &text) const
{
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void PositionModal::editStartAmount()
{
    // A missing start amount is passed on as empty text and a missing id as -1; the entries and
    // the sales use the same -1.
    EditModal::open(m_context, m_check.startAmount.value_or(QString()), m_check.id.value_or(-1));
}

void PositionModal::openEntries()
{
    EntryPage::open(m_context, m_check.id.value_or(-1));
}

void PositionModal::openSales()
{
    // One list per press: a second press while the sales are on their way does nothing.
    if (m_fetchingSales)
        return;
    m_fetchingSales = true;
    // The lambda captures nothing because the closure is a temporary that is gone once this
    // statement ends, while the coroutine may still be suspended. Its parameters live in the
    // coroutine's own frame instead. The context is held by reference and must outlive the
    // request.
    [](QPointer<PositionModal> self, AppContext &ctx, qint64 id) -> QCoro::Task<> {
        std::optional<QList<Sale>> sales;
        try {
            sales = co_await ctx.api.getSaleByCashier(id);
        } catch (const ServiceError &e) {
            // A failed request leaves `sales` empty: the flag is still cleared below, so the
            // button works again, and no list opens.
            qWarning("Error fetching the cashier's sales: %s", e.what());
        }
        // The dialog may have been destroyed during the wait, so neither its flag nor a new list
        // may be touched before this check. An answer with no sales still counts as an answer and
        // opens an empty list.
        if (!self)
            co_return;
        self->m_fetchingSales = false;
        if (sales && ctx.navigator)
            SalesCashier::open(ctx, std::move(*sales));
    }(this, m_context, m_check.id.value_or(-1));
}

void PositionModal::openClose()
{
    // The disabled button does not cover direct calls to this public method, so the amount is
    // checked again before it is read.
    if (m_closing)
        FecharCaixaModal::open(m_context, *m_closing);
}

} // namespace brisqa
