/*
 * Shows a customer's details beside a table of their sales. The constructor builds the widgets,
 * fills them once from an empty object so that placeholders appear, and then asks for the
 * customer; the answer goes through the same show(). The static text helpers turn the JSON into
 * display text and choose what stands in for missing values. The value labels are found by their
 * captions, so the captions serve as keys as well as text. Pressing a sale's button fetches that
 * sale by id before its detail opens.
 */
#include "views/customer/customer_info.h"

#include "models/money.h"
#include "routes/async_apply.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "services/text_forms.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "views/sales_history/sale_info.h"
#include "widgets/dialog_frame.h"
#include "widgets/icons.h"
#include "widgets/paged_table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// The spaces belong to the placeholder for a missing e-mail or phone; a missing address shows a
// bare "-" instead.
const QString kNone = QStringLiteral(" - ");
constexpr int kWidth = 1000;

// A text value of the details; a number shows as its digits, anything else as empty text.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    // JSON numbers arrive as doubles, and the cast drops any fraction: 12.0 and 12.7 both become
    // 12. It suits fields such as a house number that may come as text or as a number.
    if (v.isDouble())
        return text::integer(qint64(v.toDouble()));
    return {};
}

// The first element's `key` of a list, or " - " when the value is not a list or is empty.
QString firstOf(const QJsonValue &list, const QString &key)
{
    if (!list.isArray() || list.toArray().isEmpty())
        return kNone;
    // A first element that lacks the key gives empty text rather than the placeholder, and later
    // elements are not tried.
    return textOf(list.toArray().first().toObject().value(key));
}

// An ISO 8601 date or time stamp as "dd/MM/yyyy", the date as written (no zone shift).
QString dateOf(const QJsonValue &v)
{
    // The first ten characters are the date part: "2024-03-15T22:10:00Z" is cut to "2024-03-15"
    // and shown as 15/03/2024. Cutting before parsing is what keeps a time zone from moving the
    // day. Missing or unreadable dates give empty text.
    const QDate d = QDate::fromString(textOf(v).left(10), Qt::ISODate);
    return d.isValid() ? text::date(d) : QString();
}

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Enabled and nothing else, so the cell can be neither selected nor edited.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

QString CustomerInfo::emailText(const QJsonObject &details)
{
    return firstOf(details.value(QStringLiteral("emails")), QStringLiteral("address"));
}

QString CustomerInfo::phoneText(const QJsonObject &details)
{
    return firstOf(details.value(QStringLiteral("phones")), QStringLiteral("number"));
}

QString CustomerInfo::birthdateText(const QJsonObject &details)
{
    return dateOf(details.value(QStringLiteral("birthdate")));
}

QString CustomerInfo::addressText(const QJsonObject &details)
{
    // The address is shown whole or not at all: one empty part is enough for "-". With "Rua A",
    // 10, "Recife" and "Pernambuco" the result is "Rua A, 10 - Recife - Pernambuco". City and
    // state are nested objects, and a missing one reads as empty text.
    const QStringList parts{
        textOf(details.value(QStringLiteral("address"))),
        textOf(details.value(QStringLiteral("address_number"))),
        textOf(details.value(QStringLiteral("city")).toObject().value(QStringLiteral("name"))),
        textOf(details.value(QStringLiteral("state")).toObject().value(QStringLiteral("full_name"))),
    };
    for (const QString &p : parts)
        if (p.isEmpty())
            return QStringLiteral("-");
    return parts[0] + QStringLiteral(", ") + parts[1] + QStringLiteral(" - ") + parts[2] + QStringLiteral(" - ") + parts[3];
}

QString CustomerInfo::saleTotalText(const QJsonValue &total)
{
    // "R$" and the amount in the money form: "R$\u00A0150,50".
    return Money::fromDecimalText(total.toString()).value_or(Money()).toString();
}

CustomerInfo::CustomerInfo(AppContext &context, qint64 customerId, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("customerInfo"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("Detalhes do Cliente"), kWidth, 12);
    setFixedWidth(kWidth);
    // The title label is looked up by its object name and used without a check, so the layout
    // helper must have created it before this point.
    auto *title = findChild<QLabel *>(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 25pt;"));

    auto *content = new QWidget;
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(24);

    auto *left = new QWidget(content);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    // show() looks the labels up by these exact texts and uses the result unchecked. Some end in a
    // colon and some do not, so a caption changed here must be changed there too, or the lookup
    // returns nullptr.
    for (const QString &label : {QStringLiteral("Nome Completo:"), QStringLiteral("CPF:"), QStringLiteral("E-mail"),
                                 QStringLiteral("Data de Nascimento"), QStringLiteral("Telefone"), QStringLiteral("Endereço")}) {
        auto *caption = new QLabel(label, left);
        caption->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold;"));
        auto *value = new QLabel(left);
        value->setStyleSheet(QStringLiteral("font-size: 18pt;"));
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // m_values is still empty on the first pass, so the gap goes between the pairs and not
        // above the first one.
        if (!m_values.isEmpty())
            leftLayout->addSpacing(12);
        leftLayout->addWidget(caption);
        leftLayout->addWidget(value);
        m_values.append({label, value});
    }
    leftLayout->addStretch();

    auto *right = new QWidget(content);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(QStringLiteral("ÚLTIMOS ATENDIMENTOS NA UNIDADE"), right);
    heading->setObjectName(QStringLiteral("salesHeading"));
    heading->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold;"));
    heading->setWordWrap(true);
    // Starts without rows, which show() creates. The fourth column has no heading because it holds
    // the button that opens the sale.
    m_sales = new QTableWidget(0, 4, right);
    m_sales->setObjectName(QStringLiteral("sales"));
    m_sales->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Profissional"), QStringLiteral("Valor"), QString()});
    applyPlainTableStyle(m_sales);
    m_sales->setSelectionMode(QAbstractItemView::NoSelection);
    m_sales->setFocusPolicy(Qt::NoFocus);
    m_sales->verticalHeader()->setDefaultSectionSize(40);
    // The mode for all columns must be set before the one for column 3, which it would otherwise
    // overwrite.
    m_sales->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_sales->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    rightLayout->addWidget(heading);
    rightLayout->addWidget(m_sales, 1);

    // The columns share the width two to three: fixed widths, so that the wrapped values take
    // the height they need.
    const int room = kWidth - 48 - columns->spacing() - 16;
    // With a spacing of 24 the room is 1000 - 48 - 24 - 16 = 912, so the left column gets 912 * 2
    // / 5 = 364 and the right one the remaining 548. The left width must be fixed first, as the
    // right one is calculated from it; taking the remainder means no pixel is lost to the
    // division.
    left->setFixedWidth(room * 2 / 5);
    right->setFixedWidth(room - left->width());
    columns->addWidget(left);
    columns->addWidget(right);
    QScrollArea *scroll = scrollingContent(this, content, 500, 500);
    layout->addWidget(scroll);

    const DialogButtonRow buttons = dialogButtonRow(this, {{QStringLiteral("FECHAR"), QStringLiteral("close"), "grey"}});
    layout->addLayout(buttons.layout);
    connect(buttons.buttons.first(), &QPushButton::clicked, this, &QDialog::reject);

    // Fills in the placeholders so that the dialog is presentable while the request runs: " - "
    // for e-mail and phone, "-" for the address, and no sales.
    show(QJsonObject());
    applyWhenLoaded<QJsonValue>(this, context.api.getCustomerById(customerId), [this](QJsonValue details) {
        // The signal follows the update, so whoever receives it finds the labels and the table
        // already filled.
        show(details.toObject());
        emit detailsLoaded();
    }, "The customer's details could not be loaded");
}

CustomerInfo *CustomerInfo::open(AppContext &context, qint64 customerId)
{
    auto *dialog = new CustomerInfo(context, customerId, context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

// Returns the label that holds the value, not the caption, or nullptr when the text matches no
// caption exactly.
QLabel *CustomerInfo::valueOf(const QString &label) const
{
    for (const auto &v : m_values)
        if (v.first == label)
            return v.second;
    return nullptr;
}

// Puts the details into the existing widgets; it does not make the dialog visible. It can be
// called repeatedly, each call replacing what the one before it showed.
void CustomerInfo::show(QJsonObject details)
{
    m_details = std::move(details);
    const QJsonObject &d = m_details;
    valueOf(QStringLiteral("Nome Completo:"))->setText(textOf(d.value(QStringLiteral("short_name"))));
    valueOf(QStringLiteral("CPF:"))->setText(textOf(d.value(QStringLiteral("federal_tax_id"))));
    valueOf(QStringLiteral("E-mail"))->setText(emailText(d));
    valueOf(QStringLiteral("Data de Nascimento"))->setText(birthdateText(d));
    valueOf(QStringLiteral("Telefone"))->setText(phoneText(d));
    valueOf(QStringLiteral("Endereço"))->setText(addressText(d));

    const QJsonArray sales = d.value(QStringLiteral("sales")).toArray();
    // Missing sales read as an empty array and give no rows. Setting the count first creates the
    // rows that the loop fills and drops any left over from an earlier call.
    m_sales->setRowCount(int(sales.size()));
    for (int row = 0; row < sales.size(); ++row) {
        const QJsonObject sale = sales.at(row).toObject();
        m_sales->setItem(row, 0, cell(QLatin1Char(' ') + dateOf(sale.value(QStringLiteral("created_at")))));
        m_sales->setItem(row, 1, cell(textOf(sale.value(QStringLiteral("salesman")).toObject().value(QStringLiteral("name")))));
        m_sales->setItem(row, 2, cell(saleTotalText(sale.value(QStringLiteral("total")))));
        auto *open = new QToolButton;
        open->setObjectName(QStringLiteral("openSale"));
        open->setIcon(icons::icon(icons::Kind::Search, QColor::fromRgba(theme::primary)));
        open->setAutoRaise(true);
        open->setAccessibleName(QStringLiteral("Ver venda"));
        // The id is read as a double, which holds whole numbers exactly up to 2^53. An id that is
        // missing or not a number becomes 0.
        const qint64 saleId = qint64(sale.value(QStringLiteral("id")).toDouble());
        // The id itself is captured rather than the row, so the button does not depend on the
        // table or on m_details staying unchanged.
        connect(open, &QToolButton::clicked, this, [this, saleId] { openSale(saleId); });
        m_sales->setCellWidget(row, 3, open);
    }
}

// The rows are built from the sales nested in the customer's details, so the sale is requested by
// id to give the detail view a full Sale. The navigator is checked once the answer is there, and
// the signal is sent after that whether or not a view was opened.
void CustomerInfo::openSale(qint64 saleId)
{
    applyWhenLoaded<Sale>(this, m_context.api.saleShow(saleId), [this](Sale sale) {
        if (m_context.navigator)
            SalesInfo::open(m_context, {std::move(sale)});
        emit saleOpened();
    }, "The sale could not be loaded");
}

} // namespace brisqa
