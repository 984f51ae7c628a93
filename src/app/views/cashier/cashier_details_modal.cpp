/*
 * Shows the first cashier position of a list in a fixed-width dialog, or just the title row when
 * the list is empty. The constructor fills the left column with times, people and amounts, then
 * the right one with operations, payments and totals. Values go through addFigure, which lays out
 * a caption with its value and records the value label in m_values under that caption. The static
 * open creates the dialog on the navigator's window and pushes it there.
 */
#include "views/cashier/cashier_details_modal.h"

#include "models/money.h"
#include "routes/navigator.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "views/cashier/cashier_texts.h"
#include "widgets/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// Both style strings end in a semicolon so that they can be joined, as the expenses total does
// with kLargeBold + kRed.
const QString kRed = QStringLiteral("color: #D32F2F;");
const QString kLargeBold = QStringLiteral("font-size: 14pt; font-weight: bold;");

// The currency prefix is added whatever amountOr returns, so a dash from it reads "R$ -".
QString figure(const std::optional<QString> &decimalText)
{
    return QStringLiteral("R$ ") + cashierText::amountOr(decimalText, QStringLiteral("-"));
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(kLargeBold);
    return label;
}

} // namespace

CashierDetailsModal::CashierDetailsModal(QList<PositionCashier> position, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cashierDetails"));
    const QString title = QStringLiteral("DETALHES DO CAIXA");
    setWindowTitle(title);
    setAccessibleName(title);
    setFixedWidth(1000);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 16, 20);
    layout->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    theme::setVariant(titleLabel, "dialogTitle");
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setIcon(icons::icon(icons::Kind::Close));
    m_close->setAccessibleName(QStringLiteral("Fechar"));
    m_close->setToolTip(QStringLiteral("Fechar"));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(titleLabel);
    titleRow->addStretch();
    titleRow->addWidget(m_close);
    layout->addLayout(titleRow);
    // The title and the close button are already in place, so a dialog without a position can
    // still be dismissed; m_values then has no figures.
    if (position.isEmpty())
        return;
    // A reference into the by-value parameter, valid until the constructor returns. The labels
    // receive their own text, so nothing may keep p beyond that, for example in a connected
    // lambda.
    const PositionCashier &p = position.first();

    auto *columns = new QHBoxLayout;
    columns->setSpacing(32);
    layout->addLayout(columns);

    // Left: when, who and how much, each caption above its value.
    auto *left = new QWidget(this);
    // The layout is installed on the widget before the first addFigure call, which reaches it
    // through column->layout(). The same order holds for the right column and the card.
    auto *leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->setSpacing(10);
    const QString opened = p.createdAt ? cashierText::dayAndTime(*p.createdAt) : QString();
    addFigure(left, QStringLiteral("Aberto em:"), QLatin1Char(' ') + opened, true);
    addFigure(left, QStringLiteral("Aberto Por:"), p.openedBy.value_or(QString()), true);
    addFigure(left, QStringLiteral("Valor de Abertura:"), figure(p.startAmount), true);
    const QString closed = p.closedAt ? cashierText::dayAndTime(*p.closedAt) : QString();
    // A position with no closing time gives an empty text here and is shown as a dash.
    addFigure(left, QStringLiteral("Fechado em:"), closed.isEmpty() ? QStringLiteral("-") : closed, true);
    addFigure(left, QStringLiteral("Valor de Depósito:"), figure(p.deposit), true);
    addFigure(left, QStringLiteral("Valor de Fechamento:"), figure(p.endAmount), true);
    const QString note = p.note.value_or(QString());
    QLabel *noteLabel = addFigure(left, QStringLiteral("Anotações:"), note.isEmpty() ? QStringLiteral("-") : note, true);
    // The dialog's width is fixed, so a long note has to wrap and grow downwards.
    noteLabel->setWordWrap(true);
    leftBox->addStretch();
    columns->addWidget(left, 2);

    // Right: the cashier's operations and its sales.
    auto *right = new QWidget(this);
    auto *rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->setSpacing(10);
    rightBox->addWidget(heading(QStringLiteral("OPERAÇÕES DE CAIXA"), right));
    addFigure(right, QStringLiteral("Complemento(s)"), figure(p.complement), false);
    addFigure(right, QStringLiteral("Sangria(s)"), figure(p.pickup), false, kRed);
    rightBox->addWidget(heading(QStringLiteral("VENDAS"), right));
    auto *card = new QFrame(right);
    card->setObjectName(QStringLiteral("paymentsCard"));
    // The selector names the card because QLabel is itself a QFrame: a plain QFrame rule would
    // draw the border around every label inside.
    card->setStyleSheet(QStringLiteral("QFrame#paymentsCard { background: white; border: 1px solid #E0E0E0; border-radius: 6px; }"));
    auto *cardBox = new QVBoxLayout(card);
    cardBox->setContentsMargins(12, 8, 12, 8);
    for (const QJsonValue &payment : p.payments) {
        // An element that is not an object becomes an empty one. It still gets a row, with an
        // empty caption and whatever amountOr makes of an undefined value.
        const QJsonObject o = payment.toObject();
        addFigure(card, o.value(QLatin1String("name")).toString(),
                  QStringLiteral("R$ ") + cashierText::amountOr(o.value(QLatin1String("total")), QStringLiteral("-")), false);
    }
    rightBox->addWidget(card);
    addFigure(right, QStringLiteral("TOTAL DE VENDAS"), figure(p.total), false, kLargeBold);
    // Unlike the other amounts this one goes through Money, whose text is used without adding a
    // prefix. A missing amount and one that cannot be parsed both show "R$ -".
    const std::optional<Money> outgoing = p.outgoing ? Money::fromDecimalText(*p.outgoing) : std::nullopt;
    addFigure(right, QStringLiteral("TOTAL DE DESPESAS"), outgoing ? outgoing->toString() : QStringLiteral("R$ -"), false,
              kLargeBold + kRed);
    rightBox->addStretch();
    columns->addWidget(right, 3);
}

// Without a navigator nothing is created and the result is null, so callers must check it before
// using the dialog.
CashierDetailsModal *CashierDetailsModal::open(AppContext &context, QList<PositionCashier> position)
{
    if (!context.navigator)
        return nullptr;
    auto *dialog = new CashierDetailsModal(std::move(position), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

// Adds one caption and value pair at the end of the column: stacked puts the value under a bold
// caption, otherwise both share a line with the value pushed to the right. The style is applied
// only in the second form. The column must already have a box layout, since the cast is unchecked.
// The value label is returned for further adjustment, as the note does to turn on wrapping.
QLabel *CashierDetailsModal::addFigure(QWidget *column, const QString &caption, const QString &value, bool stacked,
                                       const QString &style)
{
    auto *captionLabel = new QLabel(caption, column);
    auto *valueLabel = new QLabel(value, column);
    valueLabel->setObjectName(QStringLiteral("value"));
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (stacked) {
        captionLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
        auto *box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(captionLabel);
        box->addWidget(valueLabel);
        static_cast<QBoxLayout *>(column->layout())->addLayout(box);
    } else {
        captionLabel->setStyleSheet(style);
        valueLabel->setStyleSheet(style);
        auto *row = new QHBoxLayout;
        row->addWidget(captionLabel);
        row->addStretch();
        row->addWidget(valueLabel);
        static_cast<QBoxLayout *>(column->layout())->addLayout(row);
    }
    m_values.add(caption, valueLabel);
    return valueLabel;
}

} // namespace brisqa
