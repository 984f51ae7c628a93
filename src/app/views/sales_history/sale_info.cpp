/*
 * Shows one sale in full and offers its documents for printing or issuing. The constructor lays
 * out everything from sale(): captions on the left, the item and payment tables on the right, and
 * a button row that depends on the sale's state. The catalogue arrives later and serves the combo
 * details alone, so the dialog is usable before it. The document buttons hand their work to new
 * controllers in detached flows, which do not depend on this dialog staying open.
 */
#include "views/sales_history/sale_info.h"

#include "controllers/sales_controller.h"
#include "routes/async_apply.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "services/text_forms.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "views/sales/combo_detail.h"
#include "views/sales_history/sale_texts.h"
#include "widgets/dialog_frame.h"
#include "widgets/icons.h"
#include "widgets/paged_table.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// This status turns the badge red, adds the three cancellation lines and removes the NFE button.
const QString kDeleted = QStringLiteral("DELETED");
// Compared with the method's name as received, so spelling, accent and case must match exactly for
// the parcels and NSU to show.
const QString kCreditCard = QStringLiteral("Cartão de Crédito");

// Makes a cell that can be neither edited nor selected, as enabled is its sole flag. It has no
// owner until setItem() gives it to a table.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

QTableWidgetItem *totalCell()
{
    QTableWidgetItem *item = cell(QStringLiteral("TOTAL"));
    QFont f = item->font();
    f.setBold(true);
    f.setPointSize(14);
    item->setFont(f);
    return item;
}

// "Cartão de Crédito  3x  NSU 123456" for a card paid in parcels, the method's name otherwise.
QString paymentText(const SalePayment &payment)
{
    // A payment without a method name yields an empty text and not an error.
    const QString name = payment.paymentMethodName.value_or(QString());
    if (name != kCreditCard)
        return name;
    return name + QStringLiteral("  ") + QString::number(payment.parcels) + QStringLiteral("x  NSU ") + payment.nsu;
}

} // namespace

SalesInfo::SalesInfo(AppContext &context, QList<Sale> sales, QWidget *parent)
    : QDialog(parent), m_context(context), m_sales(std::move(sales))
{
    // Checked in debug builds only; callers must pass at least one sale, since everything below
    // reads it.
    Q_ASSERT(!m_sales.isEmpty());
    setObjectName(QStringLiteral("saleInfo"));
    const Sale &s = sale();
    const bool deleted = s.status == kDeleted;
    // A sale without an id is titled "VENDA 0".
    const QString title = QStringLiteral("VENDA ") + QString::number(s.id.value_or(0));
    setWindowTitle(title);
    setAccessibleName(title);
    setMinimumWidth(960);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(12);

    // The title, centred, with the status beside it.
    auto *titleRow = new QHBoxLayout;
    // Equal stretches at both ends centre the title and the badge as one group.
    titleRow->addStretch();
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    theme::setVariant(titleLabel, "dialogTitle");
    titleRow->addWidget(titleLabel);
    // Other statuses get no badge at all, so the label named "status" may be absent.
    if (deleted || s.status == QLatin1String("DONE") || s.status == QLatin1String("ISSUED")) {
        auto *status = new QLabel(deleted ? QStringLiteral("CANCELADA") : QStringLiteral("REALIZADO"), this);
        status->setObjectName(QStringLiteral("status"));
        status->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 4px; padding: 2px 8px; "
                                             "font-size: 9pt; font-weight: bold;")
                                  .arg(deleted ? QStringLiteral("#D32F2F") : QStringLiteral("#4CAF50")));
        titleRow->addWidget(status, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch();
    layout->addLayout(titleRow);

    // Left: who and when; right (three times wider): the lines and the payments.
    auto *content = new QWidget;
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(24);
    auto *left = new QWidget(content);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(4);
    addLine(left, QStringLiteral("Cliente:"), s.customerName);
    if (s.accessKey) {
        // 44 digits in one word: a break may fall after any group of four.
        QString key = *s.accessKey;
        // Goes from the end to the front, so that an insertion does not move the places still to
        // come. For 44 digits it starts at 43 / 4 * 4 = 40 and runs down to 4: ten zero-width
        // spaces between eleven groups. A key of four characters or fewer starts at 0 and gets
        // none.
        for (qsizetype at = (key.size() - 1) / 4 * 4; at > 0; at -= 4)
            key.insert(at, QChar(0x200B));
        addLine(left, QStringLiteral("Chave de acesso:"), key);
    }
    addLine(left, QStringLiteral("Vendedor:"), saleText::salesman(s));
    addLine(left, QStringLiteral("Realizada em:"), saleText::when(s.createdAt));
    // These captions exist for a cancelled sale alone; for others valueOf() finds nothing under
    // them.
    if (deleted) {
        addLine(left, QStringLiteral("Cancelado Por:"), saleText::cancelledBy(s, context.store));
        addLine(left, QStringLiteral("Cancelada em:"), saleText::when(s.deletedAt));
        addLine(left, QStringLiteral("Motivo:"), s.reasonForCancel.value_or(QString()));
    }
    leftLayout->addStretch();

    auto *right = new QWidget(content);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(12);
    // One row more than there are items, for the total; fillItems() relies on that extra row.
    m_items = makeTable({QStringLiteral("Produtos / Serviços"), QStringLiteral("Valor UN"), QStringLiteral("QTDE"),
                         QStringLiteral("Desconto"), QStringLiteral("Subtotal")},
                        int(s.saleItems.size()) + 1);
    m_items->setObjectName(QStringLiteral("items"));
    // Replaces, for the first column, the resize-to-contents mode set in makeTable(), so names
    // take the width the other columns leave.
    m_items->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    fillItems();
    auto *divider = new QFrame(right);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    m_payments = makeTable({QStringLiteral("Pagamentos"), QStringLiteral("Valor")}, int(s.salePayments.size()) + 1);
    m_payments->setObjectName(QStringLiteral("payments"));
    m_payments->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    fillPayments();
    rightLayout->addWidget(m_items);
    rightLayout->addWidget(divider);
    rightLayout->addWidget(m_payments);
    rightLayout->addStretch();

    // The columns share the width one to three, whatever their contents ask for.
    for (QWidget *column : {left, right})
        column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    columns->addWidget(left, 1);
    columns->addWidget(right, 3);
    // Measured after both columns are filled, because the size hint depends on their contents. The
    // height asked for is the content's own up to 500: 320 stays 320, 900 becomes 500.
    QScrollArea *scroll = scrollingContent(this, content, 500, qMin(500, content->sizeHint().height()));
    layout->addWidget(scroll);

    QList<DialogButton> buttons{{QStringLiteral("FECHAR"), QStringLiteral("close")}};
    // A cancelled sale, or one without products, has no NFE button, and m_nfe is not assigned here
    // in that case.
    const bool offersNfe = !deleted && s.hasProducts();
    // The label follows the same accessKey test that issueOrPrintNfe() uses to choose between
    // printing and issuing, so the two must change together.
    if (offersNfe)
        buttons << DialogButton{s.accessKey ? QStringLiteral("IMPRIMIR NFE ") : QStringLiteral("EMITIR NFE "), QStringLiteral("nfe")};
    buttons << DialogButton{QStringLiteral("IMPRIMIR RECIBO"), QStringLiteral("receipt")};
    const DialogButtonRow row = dialogButtonRow(this, buttons);
    layout->addLayout(row.layout);
    // The row has two or three buttons. Closing is the first and the receipt the last in both
    // cases, while index 1 is the NFE button only when it was offered.
    connect(row.buttons.first(), &QPushButton::clicked, this, &QDialog::reject);
    if (offersNfe) {
        m_nfe = row.buttons.at(1);
        connect(m_nfe, &QPushButton::clicked, this, &SalesInfo::issueOrPrintNfe);
    }
    connect(row.buttons.last(), &QPushButton::clicked, this, &SalesInfo::printReceipt);

    // The catalogue is only needed for the combo details.
    applyWhenLoaded<QList<Item>>(this, context.api.getItens(), [this](QList<Item> items) {
        m_catalogue = std::move(items);
        emit catalogueLoaded();
    }, "The catalogue of the sale detail could not be loaded");
}

SalesInfo *SalesInfo::open(AppContext &context, QList<Sale> sales)
{
    auto *dialog = new SalesInfo(context, std::move(sales), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

// Finds a value by its caption as displayed, colon included, and returns null when no such line
// was added. The access key's label holds the invisible break characters, which a caller comparing
// its text has to remove.
QLabel *SalesInfo::valueOf(const QString &caption) const
{
    for (const auto &line : m_lines) {
        if (line.first == caption)
            return line.second;
    }
    return nullptr;
}

void SalesInfo::addLine(QWidget *column, const QString &caption, const QString &value)
{
    auto *captionLabel = new QLabel(caption, column);
    captionLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto *valueLabel = new QLabel(value, column);
    valueLabel->setWordWrap(true);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The break characters are taken out again, so that assistive tools get the plain key.
    valueLabel->setAccessibleName(caption + QLatin1Char(' ') + QString(value).remove(QChar(0x200B)));
    // Valid only for a column whose layout is a QVBoxLayout set beforehand, as the constructor
    // does for the left one.
    auto *layout = static_cast<QVBoxLayout *>(column->layout());
    // The gap goes between entries; the first one starts at the top.
    if (!m_lines.isEmpty())
        layout->addSpacing(8);
    layout->addWidget(captionLabel);
    layout->addWidget(valueLabel);
    m_lines.append({caption, valueLabel});
}

QTableWidget *SalesInfo::makeTable(const QStringList &headers, int rows)
{
    auto *table = new QTableWidget(rows, int(headers.size()), this);
    table->setHorizontalHeaderLabels(headers);
    applyPlainTableStyle(table);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The same 34 is used for the fixed height below; changing one alone would cut rows off or
    // leave a gap, as the scroll bars are switched off. Three items make four rows: 4 * 34 + 4 =
    // 140 plus the header.
    table->verticalHeader()->setDefaultSectionSize(34);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The whole table shows: the dialog's content scrolls instead.
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + rows * 34 + 4);
    return table;
}

// Writes one row per item and the total under them, into the table makeTable() has already sized;
// a row beyond that size would not be shown.
void SalesInfo::fillItems()
{
    const Sale &s = sale();
    const QString unitPrefix = QStringLiteral("R$ ");
    for (int row = 0; row < s.saleItems.size(); ++row) {
        const SaleItem &item = s.saleItems.at(row);
        const QString name = item.itemName.value_or(QString());
        m_items->setItem(row, 0, cell(name));
        if (item.itemType == QLatin1String("Combo")) {
            // The name with the list icon that opens the combo's detail.
            auto *host = new QWidget;
            auto *line = new QHBoxLayout(host);
            line->setContentsMargins(4, 0, 0, 0);
            line->setSpacing(4);
            line->addWidget(new QLabel(name, host));
            auto *detail = new QToolButton(host);
            detail->setObjectName(QStringLiteral("comboDetail"));
            detail->setIcon(icons::icon(icons::Kind::List, QColor::fromRgba(theme::primary)));
            detail->setAutoRaise(true);
            detail->setAccessibleName(QStringLiteral("Detalhes do combo ") + name);
            // The item is captured by copy, since the loop's reference does not last until the
            // click.
            connect(detail, &QToolButton::clicked, this, [this, item] { openComboDetail(item); });
            line->addWidget(detail);
            line->addStretch();
            // The cell widget lies over the item, whose own text would otherwise be painted as
            // well.
            m_items->item(row, 0)->setText(QString()); // the label shows it
            // The name stays available to assistive tools although the cell's display text is now
            // empty.
            m_items->item(row, 0)->setData(Qt::AccessibleTextRole, name);
            m_items->setCellWidget(row, 0, host);
        }
        m_items->setItem(row, 1, cell(unitPrefix + saleText::amount(item.amount)));
        m_items->setItem(row, 2, cell(text::shortestDecimal(item.qty) + QLatin1Char(' ') + item.measurementId));
        m_items->setItem(row, 3, cell(unitPrefix + saleText::amount(item.discount)));
        m_items->setItem(row, 4, cell(unitPrefix + saleText::amount(item.subtotal)));
    }
    // Rows count from 0, so the number of items is the index of the extra row: two items fill rows
    // 0 and 1, and the total goes into row 2.
    const int last = int(s.saleItems.size());
    m_items->setItem(last, 0, totalCell());
    m_items->setItem(last, 1, cell(QString()));
    m_items->setItem(last, 2, cell(QStringLiteral("  R$") + saleText::amount(s.discount)));
    m_items->setItem(last, 3, cell(QString()));
    m_items->setItem(last, 4, cell(QStringLiteral("R$") + saleText::amount(s.total)));
}

void SalesInfo::fillPayments()
{
    const Sale &s = sale();
    for (int row = 0; row < s.salePayments.size(); ++row) {
        const SalePayment &payment = s.salePayments.at(row);
        m_payments->setItem(row, 0, cell(paymentText(payment)));
        m_payments->setItem(row, 1, cell(QStringLiteral("R$ ") + saleText::amount(payment.amount)));
    }
    // As in the items table, the total takes the row after the entries; a sale without payments
    // shows just that row.
    const int last = int(s.salePayments.size());
    m_payments->setItem(last, 0, totalCell());
    // The sale's own total, not a sum of the payments listed above.
    m_payments->setItem(last, 1, cell(QStringLiteral("R$ ") + saleText::amount(s.total)));
}

void SalesInfo::openComboDetail(const SaleItem &item)
{
    for (const Item &candidate : m_catalogue) {
        // Id and type must both match, so an entry of another type with the same id is passed
        // over.
        if (candidate.id == item.itemId && candidate.type == item.itemType) {
            if (m_context.navigator)
                ComboDetailModal::open(m_context.navigator, candidate);
            // Leaves even when there is no navigator, so the warning below is kept for a combo
            // that was not found.
            return;
        }
    }
    qWarning("Combo %lld is not in the catalogue (yet)", item.itemId.value_or(0));
}

// An access key means the document exists and is printed; without one it is issued first.
void SalesInfo::issueOrPrintNfe()
{
    Navigator *nav = m_context.navigator;
    if (!nav)
        return;
    // A copy, because the printing flow may still use the sale after this dialog and its list have
    // gone.
    const Sale s = sale();
    if (s.accessKey)
        startDetachedFlow(nav, new SalesController(m_context), [s](SalesController *c) { return c->printCfe(s); });
    else
        startDetachedFlow(nav, new SalesController(m_context),
                          [id = s.id.value_or(0)](SalesController *c) { return c->emitNfe(id); });
    // Issuing leaves the detail on top, so this closes it; printing has closed it already, so
    // this closes what was under it.
    nav->maybePop();
}

void SalesInfo::printReceipt()
{
    Navigator *nav = m_context.navigator;
    if (!nav)
        return;
    // The id is read now and stored in the callback, so the flow needs nothing from the dialog
    // that closes next.
    startDetachedFlow(nav, new SalesController(m_context),
                      [id = sale().id.value_or(0)](SalesController *c) { return c->printCupom(id); });
    // Closes this dialog itself rather than popping the navigator's top, so whatever else is open
    // is not the target.
    reject();
}

} // namespace brisqa
