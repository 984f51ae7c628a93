/*
 * Shows financial entries in a table and opens the sale behind an entry. setEntries keeps the
 * given list, reversed, in m_rows and rebuilds the table from it, so a table row and an index into
 * m_rows mean the same entry; openSale relies on this, whether it is reached from a click on the
 * text or from the row's button. The sale is fetched first and its detail opens when the answer
 * arrives. The open cashier is read from the session store once per rebuild, so the cashier labels
 * change only at the next setEntries.
 */
#include "views/finances/entries_list_view.h"

#include "models/money.h"
#include "routes/async_apply.h"
#include "services/api_service.h"
#include "services/session_store.h"
#include "services/text_forms.h"
#include "shell/app_context.h"
#include "views/sales_history/sale_info.h"
#include "widgets/icons.h"
#include "widgets/paged_table.h"
#include "widgets/status_label.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brisqa {

namespace {

const QColor kGreen(0x38, 0x8E, 0x3C);
const QColor kRed(0xD3, 0x2F, 0x2F);

// Decides which rows get the blue text and the search button, and which rows openSale accepts. The
// comparison is exact, upper and lower case included.
bool isSaleEntry(const Entries &e)
{
    return e.relatableType == QLatin1String("Sale");
}

// The header, with the sign column's heading drawn in: a green plus above a red minus.
class EntriesHeader : public QHeaderView
{
public:
    EntriesHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    // Lets the style draw the normal section first and puts the two icons on top, as the other
    // order would cover them.
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The style may leave the painter clipped to what it drew.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        if (logicalIndex != EntriesListView::Sign)
            return;
        // Each icon gets about half the height, at most 16 pixels: a section 40 high gives min(16,
        // 40 / 2 - 2) = 16.
        const int size = qMin(16, rect.height() / 2 - 2);
        const int x = rect.center().x() - size / 2;
        // In a section 40 high starting at 0 the centre is 19, so the plus starts at 19 - 16 + 2 =
        // 5 and the minus at 5 + 16 - 4 = 17. Their boxes overlap by 4 pixels, which keeps the
        // pair close together.
        const int y = rect.center().y() - size + 2;
        // Lighter shades: the heading's background is the dark brand colour.
        icons::icon(icons::Kind::Add, QColor(0x81, 0xC7, 0x84), 16).paint(painter, QRect(x, y, size, size));
        icons::icon(icons::Kind::Remove, QColor(0xEF, 0x53, 0x50), 16).paint(painter, QRect(x, y + size - 4, size, size));
    }
};

} // namespace

EntriesListView::EntriesListView(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("entries"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Data/Hora"), QString(), QStringLiteral("Valor"),
                                        QStringLiteral("Relacionado"), QStringLiteral("Caixa"),
                                        QStringLiteral("Realizado Por"), QStringLiteral("Descrição"), QString()});
    // The labels live in the table's model and survive the change of header, but sizes and resize
    // modes belong to the header object, so they are set after this line.
    m_table->setHorizontalHeader(new EntriesHeader(m_table));
    // The column has an empty label because its heading is painted, so screen readers get words
    // from this role. The item exists only once the labels have been set.
    m_table->horizontalHeaderItem(Sign)->setData(Qt::AccessibleTextRole, QStringLiteral("Entrada/Saída"));
    applyPlainTableStyle(m_table);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->horizontalHeader()->setMinimumHeight(40);
    QHeaderView *header = m_table->horizontalHeader();
    // This sets the mode of all columns, so the Stretch of the description has to follow it. The
    // description then takes the width the others leave, and the last column keeps its 48 pixels.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(Description, QHeaderView::Stretch);
    header->setStretchLastSection(false);
    header->resizeSection(When, 150);
    header->resizeSection(Sign, 44);
    header->resizeSection(Amount, 120);
    header->resizeSection(Related, 140);
    header->resizeSection(Cashier, 110);
    header->resizeSection(By, 180);
    header->resizeSection(Actions, 48);
    connect(m_table, &QTableWidget::cellClicked, this, &EntriesListView::cellClicked);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    // Shows the empty-list message until the first entries are set.
    setEntries({});
}

void EntriesListView::setEntries(QList<Entries> entries)
{
    m_rows = std::move(entries);
    // Entries given as A, B, C are shown as C, B, A. The stored list itself is turned round,
    // because row numbers are used as indexes into it.
    std::reverse(m_rows.begin(), m_rows.end());
    // Cells that are not written again, such as those beside the empty-list message, would
    // otherwise keep their old content.
    m_table->clearContents();
    m_table->clearSpans();
    if (m_rows.isEmpty()) {
        m_table->setRowCount(1);
        auto *none = new QTableWidgetItem(QStringLiteral("Nenhum item encontrado"));
        QFont big = none->font();
        big.setPointSize(16);
        none->setFont(big);
        // The message sits in the clickable column while m_rows is empty. A click on it reaches
        // openSale(0), which stops because row 0 is outside m_rows.
        m_table->setItem(0, Related, none);
        m_table->setRowHeight(0, 56);
        return;
    }
    m_table->setRowCount(int(m_rows.size()));
    const std::optional<qint64> openCashier = m_context.store.cashierId();
    for (int row = 0; row < m_rows.size(); ++row) {
        const Entries &e = m_rows.at(row);
        m_table->setRowHeight(row, 40);
        // An operation other than C or D leaves both flags false: the row then gets the minus
        // icon, while its amount keeps the table's normal text colour.
        const bool in = e.operation == QLatin1String("C");
        const bool out = e.operation == QLatin1String("D");
        // Puts a text item into the current row and returns it for further styling; the table owns
        // the item.
        auto put = [this, row](int column, const QString &text) {
            auto *item = new QTableWidgetItem(text);
            m_table->setItem(row, column, item);
            return item;
        };
        put(When, text::dateTime(e.createdAt));
        QTableWidgetItem *signItem = put(Sign, QString());
        signItem->setIcon(in ? icons::icon(icons::Kind::Add, kGreen) : icons::icon(icons::Kind::Remove, kRed));
        signItem->setData(Qt::AccessibleTextRole, in ? QStringLiteral("+") : QStringLiteral("-"));
        const Money amount = e.amount ? Money::fromDouble(*e.amount) : Money();
        // The no-break space keeps the currency sign and the number on one line.
        QTableWidgetItem *amountItem = put(Amount, QStringLiteral("R$") + QChar(0x00A0) + amount.toAmountText());
        if (in || out)
            amountItem->setForeground(in ? kGreen : kRed);
        // The sale test comes first, so a sale entry shows its number whatever its operation: id
        // 57 gives "VENDA 57". A missing id shows as 0, and openSale does nothing for such a row.
        const QString related = isSaleEntry(e) ? QStringLiteral("VENDA ") + QString::number(e.relatableId.value_or(0))
                                : in           ? QStringLiteral("Complemento")
                                               : QStringLiteral("Despesa");
        QTableWidgetItem *relatedItem = put(Related, related);
        // Two empty optionals compare equal, so the first test keeps a row from reading "ABERTO"
        // when no cashier is open.
        const bool current = openCashier && e.cashierId == openCashier;
        m_table->setCellWidget(row, Cashier, statusLabel(current ? QStringLiteral("ABERTO") : QStringLiteral("FECHADO"),
                                                         current ? StatusColour::Green : StatusColour::Red));
        put(By, e.createdBy.value(QLatin1String("name")).toString());
        // A missing description and an empty one both show as a dash.
        put(Description, e.description && !e.description->isEmpty() ? *e.description : QStringLiteral("-"));
        if (isSaleEntry(e)) {
            relatedItem->setForeground(QColor(0x21, 0x96, 0xF3));
            auto *search = new QToolButton;
            search->setObjectName(QStringLiteral("show"));
            search->setIcon(icons::icon(icons::Kind::Search));
            search->setToolTip(QStringLiteral("Ver venda"));
            search->setAccessibleName(QStringLiteral("Ver venda"));
            search->setAutoRaise(true);
            search->setCursor(Qt::PointingHandCursor);
            // The handler holds the row number and not the sale's id, so it is right only as long
            // as the table and m_rows are rebuilt together.
            connect(search, &QToolButton::clicked, this, [this, row] { openSale(row); });
            // The table takes ownership of the button, which is why it is created without a
            // parent.
            m_table->setCellWidget(row, Actions, search);
        }
    }
}

// Reads the text back from the label placed in the cell; a row without a label, such as the
// empty-list message, gives an empty string.
QString EntriesListView::cashierStateOf(int row) const
{
    auto *label = qobject_cast<QLabel *>(m_table->cellWidget(row, Cashier));
    return label ? label->text() : QString();
}

QToolButton *EntriesListView::searchButtonOf(int row) const
{
    return qobject_cast<QToolButton *>(m_table->cellWidget(row, Actions));
}

void EntriesListView::cellClicked(int row, int column)
{
    if (column == Related)
        openSale(row);
}

void EntriesListView::openSale(int row)
{
    // The order of the tests matters: the range is checked before m_rows is indexed, and the id
    // must be present before it is dereferenced below.
    if (row < 0 || row >= m_rows.size() || !isSaleEntry(m_rows.at(row)) || !m_rows.at(row).relatableId)
        return;
    AppContext &ctx = m_context;
    // The callback holds the context and not this widget. The navigator is checked when the sale
    // arrives, not at the click; without one the answer is dropped.
    applyWhenLoaded<Sale>(this, ctx.api.saleShow(*m_rows.at(row).relatableId), [&ctx](Sale sale) {
        if (ctx.navigator)
            SalesInfo::open(ctx, {std::move(sale)});
    }, "The sale could not be loaded");
}

} // namespace brisqa
