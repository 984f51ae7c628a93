/*
 * Runs the customer search screen: typed text goes to search(), which asks the API and passes the
 * answer to a CustomerResults view. That view calls back into cardFor() for each customer, and the
 * card's buttons open the detail dialog or the form. m_searchText and m_results are what the view
 * is redrawn from, and m_searchRequest ties an answer to the search that asked for it.
 */
#include "views/customer/customer_show.h"

#include "routes/async_apply.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "views/customer/customer_info.h"
#include "views/customer/customer_results.h"
#include "views/customer/my_dialog.h"
#include "widgets/icons.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

CustomerShow::CustomerShow(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("customerShow"));
    auto *title = new QLabel(QStringLiteral("CLIENTES"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-size: 30pt; font-weight: bold; color: %1;")
                             .arg(QColor::fromRgba(theme::primary).name()));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("Pesquisar"));
    m_search->setAccessibleName(QStringLiteral("Pesquisar"));
    m_search->addAction(icons::icon(icons::Kind::Search, QColor(0x61, 0x61, 0x61)), QLineEdit::LeadingPosition);
    m_search->setFixedWidth(500);
    m_search->setMinimumHeight(44);

    m_newCustomer = new QPushButton(QStringLiteral("Novo Cliente"), this);
    m_newCustomer->setObjectName(QStringLiteral("newCustomer"));
    theme::setVariant(m_newCustomer, "outlined");
    m_newCustomer->setFixedSize(130, 40);
    // MyDialog::open() uses the navigator without checking it, so the check has to be made here.
    // Without a customer argument the form starts as a new one.
    connect(m_newCustomer, &QPushButton::clicked, this, [this] {
        if (m_context.navigator)
            MyDialog::open(m_context);
    });

    // The view calls this factory during show(), so cardFor() runs again for every customer on
    // each redraw.
    m_resultsView = new CustomerResults([this](const Customer &c, QWidget *list) { return cardFor(c, list); }, this);
    m_resultsView->setHintSizes(25, 16);

    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(m_search);
    header->addWidget(m_newCustomer);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_resultsView, 1);

    connect(m_search, &QLineEdit::textChanged, this, &CustomerShow::search);
    // Text and results are both empty at this point, so the first redraw puts up the typing hint.
    m_resultsView->show(m_searchText, m_results);
}

void CustomerShow::search(const QString &text)
{
    // The view is redrawn before any request: emptying the field brings the hint back at once, and
    // otherwise the results already held stay listed until an answer replaces them.
    m_searchText = text;
    m_resultsView->show(m_searchText, m_results);
    if (text.size() < 2)
        return;
    // Only the answer to the latest search is shown: an older one that comes late would list
    // the matches of a text no longer in the field.
    const quint64 request = ++m_searchRequest;
    applyWhenLoaded<QList<Customer>>(this, m_context.api.getCustomers(text), [this, request](QList<Customer> found) {
        if (request != m_searchRequest)
            return;
        // The redraw uses the current text, not the one that was asked for. If the field was
        // emptied meanwhile, the results are stored but the hint stays up.
        m_results = std::move(found);
        m_resultsView->show(m_searchText, m_results);
        emit resultsChanged();
    }, "Customer search failed");
}

QWidget *CustomerShow::cardFor(const Customer &customer, QWidget *list)
{
    // The list widget is the parent, and CustomerResults deletes the card on its next show().
    auto *card = new QFrame(list);
    card->setObjectName(QStringLiteral("customer"));
    // The selector matches the object name set above, which keeps the white background and the
    // rounded corners off the labels and buttons inside the card.
    card->setStyleSheet(QStringLiteral("#customer { background: white; border-radius: 8px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 0);
    column->setSpacing(6);

    const QString name = customer.shortName.value_or(QString());
    auto *nameButton = new QPushButton(name, card);
    nameButton->setObjectName(QStringLiteral("name"));
    nameButton->setFlat(true);
    nameButton->setCursor(Qt::PointingHandCursor);
    nameButton->setStyleSheet(QStringLiteral("QPushButton { font-size: 20pt; text-align: left; border: none; padding: 0; }"));
    column->addWidget(nameButton, 0, Qt::AlignLeft);
    // A customer without an id still shows a name, but a click on it does nothing. The id is
    // copied because the next answer replaces the list that the customer reference points into.
    if (customer.id) {
        const qint64 id = *customer.id;
        connect(nameButton, &QPushButton::clicked, this, [this, id] {
            if (m_context.navigator)
                CustomerInfo::open(m_context, id);
        });
    }

    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    // Empty contacts are already left out, so a card may have no icon at all and just the edit
    // button on this line.
    for (const auto &[kind, value] : CustomerResults::contacts(customer)) {
        auto *icon = new QLabel(card);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setProperty("kind", int(kind));
        icon->setPixmap(icons::icon(kind, QColor(0x61, 0x61, 0x61), 18).pixmap(18, 18));
        auto *label = new QLabel(value, card);
        label->setObjectName(QStringLiteral("detail"));
        label->setStyleSheet(QStringLiteral("font-size: 16pt;"));
        line->addWidget(icon);
        line->addWidget(label);
        line->addSpacing(16);
    }
    line->addStretch();
    auto *edit = new QPushButton(QStringLiteral("Editar Cliente"), card);
    edit->setObjectName(QStringLiteral("edit"));
    theme::setVariant(edit, "outlined");
    edit->setFixedSize(145, 35);
    // The whole customer is captured by value, so the form opens with the data of this search
    // result even after m_results has changed.
    connect(edit, &QPushButton::clicked, this, [this, customer] {
        if (m_context.navigator)
            MyDialog::open(m_context, customer);
    });
    line->addWidget(edit);
    column->addLayout(line);

    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    column->addWidget(divider);
    return card;
}

QList<QWidget *> CustomerShow::cards() const
{
    // These pointers last until the next redraw, which deletes the cards and builds new ones.
    return m_resultsView->entries();
}

QString CustomerShow::hintText() const
{
    return m_resultsView->hintText();
}

} // namespace brisqa
