/*
 * Lets the user pick, register, edit or remove the customer of a sale. Typing in the search field
 * stores the text, redraws the list at once and, from three characters on, asks the service for
 * matches; the reply replaces the stored results and redraws again. A tapped entry, a newly
 * registered customer and the remove button all end in the same method, which closes the picker
 * and reports an optional id with a name. Editing a customer leaves the picker open.
 */
#include "views/sales/modal_customers.h"

#include "views/customer/customer_results.h"
#include "views/customer/my_dialog.h"
#include "widgets/dialog_frame.h"
#include "shell/app_context.h"
#include "routes/async_apply.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "widgets/icons.h"
#include "widgets/tap_frame.h"
#include "services/api_service.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoroTask>

namespace brisqa {

ModalSalesType::ModalSalesType(AppContext &context, Callback onChosen, QWidget *parent)
    : QDialog(parent), m_context(context), m_onChosen(std::move(onChosen))
{
    setObjectName(QStringLiteral("customerPicker"));
    setAccessibleName(QStringLiteral("Cliente"));
    setFixedSize(800, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("Pesquisar"));
    m_search->setAccessibleName(QStringLiteral("Pesquisar"));
    m_search->addAction(icons::icon(icons::Kind::Search, QColor(0x61, 0x61, 0x61)), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(44);
    layout->addWidget(m_search);

    // The results widget asks this callback for the row of a customer, so the look and the taps of
    // a row are decided here and not in the widget.
    m_resultsView = new CustomerResults([this](const Customer &c, QWidget *list) { return entryFor(c, list); }, this);
    layout->addWidget(m_resultsView, 1);

    const DialogButtonRow buttons = dialogButtonRow(this, {{QStringLiteral("Fechar"), QStringLiteral("close")},
                                                           {QStringLiteral("Remover Cliente"), QStringLiteral("remove"), nullptr},
                                                           {QStringLiteral("Novo Cliente"), QStringLiteral("create"), nullptr}});
    QPushButton *close = buttons.buttons[0];
    QPushButton *remove = buttons.buttons[1];
    QPushButton *create = buttons.buttons[2];
    for (const auto &[b, color] : {std::pair{remove, "#D32F2F"}, std::pair{create, "#388E3C"}})
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; padding: 0 16px; }"
                                        "QPushButton:disabled { background: #999999; }").arg(QLatin1String(color)));
    for (QPushButton *b : buttons.buttons)
        b->setMinimumHeight(40);
    layout->addLayout(buttons.layout);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A missing id is what tells the caller that the sale has no customer; the name is then only
    // the text to show.
    connect(remove, &QPushButton::clicked, this, [this] { choose(std::nullopt, QStringLiteral("VENDA BALCÃO")); });
    connect(m_search, &QLineEdit::textChanged, this, &ModalSalesType::searchCustomers);
    connect(create, &QPushButton::clicked, this, [this] {
        // A customer registered here becomes the sale's customer.
        MyDialog::open(m_context, std::nullopt, [guard = QPointer<ModalSalesType>(this)](qint64 id, const QString &name) {
            // The registration dialog may finish after the picker is gone, so the callback holds a
            // guarded pointer and does nothing in that case.
            if (guard)
                guard->choose(id, name);
        });
    });
    // Draws the list once with an empty search text and no results, before anything is typed.
    buildContent();
    setFocusProxy(m_search);
    m_search->setFocus();
}

ModalSalesType *ModalSalesType::open(AppContext &context, Callback onChosen)
{
    auto *dialog = new ModalSalesType(context, std::move(onChosen), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    dialog->m_search->setFocus();
    return dialog;
}

// The text is stored and drawn before the length check, so the list follows short texts too. "ab"
// sends no request and leaves the earlier results in m_results; "abc" sends one.
void ModalSalesType::searchCustomers(const QString &text)
{
    m_searchText = text;
    buildContent();
    if (text.size() <= 2)
        return;
    // Replies are applied in the order they arrive.
    // Offline, the customers met in earlier searches answer.
    ApiService &api = m_context.api;
    // These are the field names of a kept customer that the typed text is matched against when the
    // kept list answers in place of the server.
    KeptLists::Filter filter{text, {QStringLiteral("short_name"), QStringLiteral("name"), QStringLiteral("federal_tax_id")}};
    applyWhenLoaded<Listed<Customer>>(this, api.orKept(api.getCustomers(text), KeptLists::List::Customers, filter),
                                      [this](Listed<Customer> found) {
        m_results = std::move(found.rows);
        buildContent();
        // Sent only after a loaded reply has been stored and drawn, so a listener already finds
        // the new results() and entries(). The redraw for a keystroke does not send it.
        emit resultsChanged();
    }, "Customer search failed");
}

void ModalSalesType::buildContent()
{
    m_resultsView->show(m_searchText, m_results);
}

// Builds one row: the name, a line with an icon for each contact, and the edit button at the
// right. A missing short name is shown, and later reported, as empty text.
QWidget *ModalSalesType::entryFor(const Customer &customer, QWidget *list)
{
    // A tap anywhere but on its button chooses the customer.
    auto *entry = new TapFrame(list);
    entry->setObjectName(QStringLiteral("customer"));
    entry->setCursor(Qt::PointingHandCursor);
    // Gives the row a keyboard counterpart to the mouse tap, with the customer's name as its text.
    entry->setKeyboardTap(customer.shortName.value_or(QString()));
    entry->setStyleSheet(QStringLiteral("#customer { border-bottom: 1px solid #E0E0E0; } #customer:focus { background: #E3F2FD; }"));
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(8, 8, 8, 8);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    auto *name = new QLabel(customer.shortName.value_or(QString()), entry);
    name->setObjectName(QStringLiteral("name"));
    name->setStyleSheet(QStringLiteral("font-size: 16pt;"));
    text->addWidget(name);
    for (const auto &[kind, value] : CustomerResults::contacts(customer)) {
        auto *line = new QHBoxLayout;
        auto *icon = new QLabel(entry);
        icon->setPixmap(icons::icon(kind, QColor(0x61, 0x61, 0x61), 16).pixmap(16, 16));
        auto *label = new QLabel(value, entry);
        label->setObjectName(QStringLiteral("detail"));
        line->addWidget(icon);
        line->addWidget(label, 1);
        text->addLayout(line);
    }
    row->addLayout(text, 1);
    auto *edit = new QPushButton(QStringLiteral("Editar Cliente"), entry);
    edit->setObjectName(QStringLiteral("edit"));
    // In a QDialog, Enter presses an auto-default button; turning that off keeps Enter in the
    // search field from opening an edit dialog.
    edit->setAutoDefault(false);
    theme::setVariant(edit, "outlined");
    // The customer is captured by value, because a later reply replaces m_results while this row's
    // handler may still exist. No callback is passed, so saving an edit does not choose the
    // customer.
    connect(edit, &QPushButton::clicked, this, [this, customer] { MyDialog::open(m_context, customer); });
    row->addWidget(edit, 0, Qt::AlignVCenter);
    const std::optional<qint64> id = customer.id;
    const QString chosenName = customer.shortName.value_or(QString());
    connect(entry, &TapFrame::tapped, this, [this, id, chosenName] { choose(id, chosenName); });
    return entry;
}

// The callback is copied and the dialog closed first, so the caller runs with the picker already
// accepted, can open a dialog of its own, and does not depend on this object's members any more.
void ModalSalesType::choose(std::optional<qint64> id, const QString &name)
{
    const Callback callback = m_onChosen;
    accept();
    if (callback)
        callback(id, name);
}

QList<QWidget *> ModalSalesType::entries() const
{
    return m_resultsView->entries();
}

QString ModalSalesType::hintText() const
{
    return m_resultsView->hintText();
}

} // namespace brisqa
