#include "app/views/sales/cart_table.h"

#include "app/models/sale_cart.h"
#include "app/routes/theme.h"
#include "app/widgets/icons.h"
#include "services/text_forms.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

enum Column { Code, Name, Price, Quantity, Discount, Subtotal, Buttons, ColumnCount };

QString moneyCell(double value)
{
    return QStringLiteral("R$") + text::moneyNoSymbol(value);
}

QTableWidgetItem *textItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

CartTable::CartTable(SaleCart *cart, Actions actions, QWidget *parent)
    : QTableWidget(0, ColumnCount, parent), m_cart(cart), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("cartTable"));
    theme::setVariant(this, "plain");
    setHorizontalHeaderLabels({QStringLiteral("Cód"), QStringLiteral("Produto/Serviço"), QStringLiteral("Preço"),
                               QStringLiteral("Qtd."), QStringLiteral("Desc."), QStringLiteral("Subtotal"), QString()});
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Fixed row heights and column modes that never measure the contents: a new row costs
    // the same whatever the number of rows above it.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(44);
    QHeaderView *h = horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Stretch);
    h->setSectionResizeMode(Code, QHeaderView::Fixed);
    h->setSectionResizeMode(Quantity, QHeaderView::Fixed);
    h->setSectionResizeMode(Buttons, QHeaderView::Fixed);
    h->resizeSection(Code, 60);
    h->resizeSection(Quantity, 120);
    h->resizeSection(Buttons, 90);
    h->setStretchLastSection(false);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = h->font();
    bold.setBold(true);
    h->setFont(bold);

    m_empty = new QLabel(QStringLiteral("Nenhum Item Adicionado"), viewport());
    m_empty->setObjectName(QStringLiteral("emptyCart"));
    m_empty->setAlignment(Qt::AlignCenter);
    auto *overlay = new QVBoxLayout(viewport());
    overlay->addWidget(m_empty, 0, Qt::AlignCenter);

    connect(m_cart, &SaleCart::rowInserted, this, &CartTable::insertCartRow);
    connect(m_cart, &SaleCart::rowChanged, this, &CartTable::updateCartRow);
    connect(m_cart, &SaleCart::rowRemoved, this, &CartTable::removeCartRow);
    for (int i = 0; i < m_cart->count(); ++i)
        insertCartRow(i);
    m_empty->setVisible(m_cart->isEmpty());
}

QAbstractButton *CartTable::makeButton(QWidget *parent, const QString &name, QTableWidgetItem *key,
                                       const std::function<void(int)> &action)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [this, key, action] {
        const int row = this->row(key);
        if (row >= 0 && action)
            action(row);
    });
    return b;
}

QWidget *CartTable::makeNameCell(int index, QTableWidgetItem *key)
{
    const CartRow &r = m_cart->row(index);
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(6, 0, 6, 0);
    auto *label = new QLabel(r.name.left(30), cell);
    label->setObjectName(QStringLiteral("name"));
    row->addWidget(label);
    QAbstractButton *details = makeButton(cell, QStringLiteral("comboDetails"), key, m_actions.comboDetails);
    details->setIcon(icons::icon(icons::Kind::List, QColor::fromRgba(theme::primary), 20));
    details->setToolTip(QStringLiteral("Itens do Combo"));
    row->addWidget(details);
    row->addStretch();
    return cell;
}

QWidget *CartTable::makeQuantityCell(int index, QTableWidgetItem *key)
{
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(4);
    QAbstractButton *minus = makeButton(cell, QStringLiteral("decrease"), key, m_actions.decrease);
    minus->setText(QStringLiteral("−"));
    auto *quantity = new QLabel(text::shortestDecimal(m_cart->row(index).quantity), cell);
    quantity->setObjectName(QStringLiteral("quantity"));
    quantity->setAlignment(Qt::AlignCenter);
    QAbstractButton *plus = makeButton(cell, QStringLiteral("increase"), key, m_actions.increase);
    plus->setText(QStringLiteral("+"));
    row->addWidget(minus);
    row->addWidget(quantity, 1);
    row->addWidget(plus);
    return cell;
}

QWidget *CartTable::makeActionsCell(int index, QTableWidgetItem *key)
{
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(2);
    if (!m_cart->row(index).isCombo()) {
        QAbstractButton *discount = makeButton(cell, QStringLiteral("discount"), key, m_actions.discount);
        discount->setIcon(icons::icon(icons::Kind::Money, QColor::fromRgba(theme::success), 22));
        discount->setToolTip(QStringLiteral("Desconto"));
        row->addWidget(discount);
    }
    QAbstractButton *remove = makeButton(cell, QStringLiteral("remove"), key, m_actions.remove);
    remove->setIcon(icons::icon(icons::Kind::Delete, QColor(0xE5, 0x39, 0x35), 22));
    remove->setToolTip(QStringLiteral("Remover Item"));
    row->addWidget(remove);
    row->addStretch();
    return cell;
}

void CartTable::insertCartRow(int index)
{
    const CartRow &r = m_cart->row(index);
    insertRow(index);
    auto *key = textItem(QString::number(r.itemId));
    setItem(index, Code, key);
    if (r.isCombo())
        setCellWidget(index, Name, makeNameCell(index, key));
    else
        setItem(index, Name, textItem(r.name.left(30)));
    setItem(index, Price, textItem(moneyCell(r.amount)));
    if (r.weightScale)
        setItem(index, Quantity, textItem(text::shortestDecimal(r.quantity)));
    else
        setCellWidget(index, Quantity, makeQuantityCell(index, key));
    setItem(index, Discount, textItem(moneyCell(r.discount)));
    setItem(index, Subtotal, textItem(moneyCell(r.subtotal)));
    setCellWidget(index, Buttons, makeActionsCell(index, key));
    m_empty->hide();
}

void CartTable::updateCartRow(int index)
{
    const CartRow &r = m_cart->row(index);
    if (QWidget *cell = cellWidget(index, Quantity))
        cell->findChild<QLabel *>(QStringLiteral("quantity"))->setText(text::shortestDecimal(r.quantity));
    else
        item(index, Quantity)->setText(text::shortestDecimal(r.quantity));
    item(index, Discount)->setText(moneyCell(r.discount));
    item(index, Subtotal)->setText(moneyCell(r.subtotal));
}

void CartTable::removeCartRow(int index)
{
    removeRow(index);
    m_empty->setVisible(rowCount() == 0);
}

QAbstractButton *CartTable::rowButton(int row, const QString &name) const
{
    for (int column : {int(Name), int(Quantity), int(Buttons)}) {
        if (QWidget *cell = cellWidget(row, column))
            if (auto *b = cell->findChild<QAbstractButton *>(name))
                return b;
    }
    return nullptr;
}

} // namespace brisqa
