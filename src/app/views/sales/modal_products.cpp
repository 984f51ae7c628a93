/*
 * Searches the catalogue and adds the chosen product to the sale. The dialog owns the search field
 * and the requests, while the list view draws the results and remembers a quantity per item; taps
 * and button presses travel from the list to the dialog as signals. The dialog then checks the
 * price, asks for a weight if the add button was used on a weighed item, and adds the row to the
 * sales page. Quantities live apart from the row widgets, since every redraw throws those away.
 */
#include "views/sales/modal_products.h"

#include "widgets/dialog_frame.h"
#include "shell/app_context.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "views/sales/combo_detail.h"
#include "views/sales/modal_kg.h"
#include "views/sales/sales_page.h"
#include "widgets/icons.h"
#include "widgets/network_image.h"
#include "widgets/shortcuts.h"
#include "widgets/shimmer.h"
#include "widgets/warning_dialog.h"
#include "services/api_service.h"
#include "services/text_forms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace brisqa {

// A missing price and one that cannot be read both give nullopt, so callers have a single case to
// refuse.
std::optional<Money> readPrice(const std::optional<QString> &text)
{
    return text ? Money::fromDecimalText(*text) : std::nullopt;
}

// Callers must stop on nullopt; the warning has then been shown already. With a null navigator the
// check still works, only silently.
std::optional<Money> priceToSell(Navigator *nav, const Item &item)
{
    const std::optional<Money> price = readPrice(item.price);
    if (!price && nav)
        WarningDialog::show(nav, QStringLiteral("Preço do item inválido: não foi possível adicioná-lo à venda."));
    return price;
}

namespace {

bool isCombo(const Item &item)
{
    return item.type == QStringLiteral("Combo");
}

// One result line: tapping it (outside its buttons) reports a tap while it is enabled. It takes
// the focus by Tab; Enter on it is a tap (the dialog's keys).
class ResultLine : public QFrame
{
public:
    ResultLine()
    {
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleDescription(QStringLiteral("Enter adiciona à venda"));
    }
    std::function<void()> onTap;

protected:
    // Accepting the press makes this line the receiver of the matching release and keeps the press
    // from reaching the widgets behind it.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Releasing outside the line cancels the tap, as with a button. The handler may close the
        // dialog, so nothing follows the call.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }
};

} // namespace

ProductsListView::ProductsListView(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("productsList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The dialog is laid out once when it opens: the list takes its full height from the start,
    // or what a low window leaves of it.
    setMinimumHeight(minHeight);
    setMaximumHeight(maxHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The placeholder can appear only during this first delay after opening. The timer redraws the
    // list because results may have arrived in the meantime; later searches go straight to their
    // lines.
    QTimer::singleShot(loadingMs, this, [this] {
        m_loading = false;
        rebuild();
    });
    rebuild();
}

// Asks for the full height whatever the list holds, so the dialog is not sized after the short
// hint it opens with.
QSize ProductsListView::sizeHint() const
{
    return {QScrollArea::sizeHint().width(), maxHeight};
}

// A combo starts at 1 whatever its stock. Any other item starts at 1 with stock above zero and at
// 0 with none or an unknown stock, which leaves it disabled.
double ProductsListView::initialQuantity(const Item &item)
{
    return isCombo(item) || item.available.value_or(0) > 0 ? 1 : 0;
}

// A name of 50 characters is shown whole; one of 51 is cut to its first 50 plus three dots.
QString ProductsListView::shortName(const QString &name)
{
    return name.size() > 50 ? name.left(50) + QStringLiteral("...") : name;
}

// The type is part of the key so that a combo and a product with the same id keep separate
// quantities. Items without an id count as id 0 and share one quantity per type.
QPair<qint64, QString> ProductsListView::keyOf(const Item &item)
{
    return {item.id.value_or(0), item.type.value_or(QString())};
}

// The first read stores the starting quantity, so this is not a plain getter. From then on the
// stored number wins, even when a later search brings the same item with another stock.
double ProductsListView::chosenQuantity(const Item &item)
{
    const QPair<qint64, QString> key = keyOf(item);
    auto it = m_chosen.find(key);
    if (it == m_chosen.end())
        it = m_chosen.insert(key, initialQuantity(item));
    return *it;
}

void ProductsListView::setChosenQuantity(const Item &item, double quantity)
{
    m_chosen.insert(keyOf(item), quantity);
}

void ProductsListView::setContent(const QString &searchText, const QList<Item> &results)
{
    m_searchText = searchText;
    m_results = results;
    rebuild();
}

// Looks only at direct children of the content, which is why rebuild() parents each line to it.
// They come in the order they were added, top to bottom.
QList<QWidget *> ProductsListView::lines() const
{
    return m_content ? m_content->findChildren<QWidget *>(QStringLiteral("resultLine"), Qt::FindDirectChildrenOnly)
                     : QList<QWidget *>();
}

QString ProductsListView::message() const
{
    auto *label = m_content ? m_content->findChild<QLabel *>(QStringLiteral("message")) : nullptr;
    return label ? label->text() : QString();
}

// Builds a whole new content widget and swaps it in, so pointers to earlier lines, labels or
// buttons are invalid afterwards. Chosen quantities survive because they are kept in m_chosen.
void ProductsListView::rebuild()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(4);
    auto message = [&](const QString &text) {
        auto *label = new QLabel(text, content);
        label->setObjectName(QStringLiteral("message"));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumHeight(80);
        layout->addWidget(label);
    };
    // The order of these cases matters: an emptied search field shows the hint even though results
    // of an earlier search are still held, and the placeholder appears only when there is
    // something to load into its place.
    if (m_searchText.isEmpty()) {
        message(QStringLiteral("Digite o nome de um produto para pesquisar."));
    } else if (m_results.isEmpty()) {
        message(QStringLiteral("Nenhum resultado encontrado"));
    } else if (m_loading) {
        layout->addWidget(makePlaceholder());
    } else {
        for (const Item &item : std::as_const(m_results)) {
            QWidget *line = makeLine(item);
            line->setParent(content);
            layout->addWidget(line);
        }
    }
    layout->addStretch();
    // m_content moves to the new widget before the old one is deleted below, so lines() and
    // message() do not look into a deleted widget.
    m_content = content;
    setWidget(content); // deletes the previous content
}

QWidget *ProductsListView::makePlaceholder()
{
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("loadingTable"));
    auto *grid = new QGridLayout(table);
    grid->setSpacing(8);
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 5; ++col) {
            auto *cell = new Shimmer(table, 4);
            cell->setFixedHeight(20);
            grid->addWidget(cell, row, col);
        }
    }
    return table;
}

// Builds one line with picture, name, code, price, quantity and buttons. The handlers capture the
// item by value, because the result list can be replaced while the line exists.
QWidget *ProductsListView::makeLine(const Item &item)
{
    auto *line = new ResultLine;
    line->setObjectName(QStringLiteral("resultLine"));
    line->setProperty("itemId", item.id.value_or(0));
    line->setCursor(Qt::PointingHandCursor);
    line->setAccessibleName(item.name.value_or(QString()));
    line->setStyleSheet(QStringLiteral("#resultLine { border-bottom: 1px solid #E0E0E0; } #resultLine:focus { background: #E3F2FD; }"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(4, 6, 4, 6);
    row->setSpacing(12);

    auto *picture = new NetworkImage(QSize(60, 60), QStringLiteral(":/assets/images/image_default.jpg"), line);
    picture->setObjectName(QStringLiteral("picture"));
    if (item.photo && !item.photo->isEmpty())
        picture->setUrl(QUrl(*item.photo));
    row->addWidget(picture);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    auto *name = new QLabel(shortName(item.name.value_or(QString())), line);
    name->setObjectName(QStringLiteral("name"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto *code = new QLabel(QStringLiteral("COD: ") + text::integer(item.id.value_or(0)), line);
    code->setObjectName(QStringLiteral("code"));
    code->setStyleSheet(QStringLiteral("color: #757575;"));
    nameRow->addWidget(name);
    nameRow->addWidget(code);
    nameRow->addStretch();

    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    // A price that cannot be read is displayed as zero here; the refusal comes only when the item
    // is about to be sold, in priceToSell().
    auto *price = new QLabel(readPrice(item.price).value_or(Money()).toString(), line);
    price->setObjectName(QStringLiteral("price"));
    price->setMinimumWidth(100);
    second->addWidget(price);
    auto *quantity = new QLabel(text::shortestDecimal(chosenQuantity(item)), line);
    quantity->setObjectName(QStringLiteral("quantity"));
    quantity->setAlignment(Qt::AlignCenter);
    quantity->setMinimumWidth(40);
    auto *add = new QPushButton(QStringLiteral("Adicionar"), line);
    add->setObjectName(QStringLiteral("add"));
    add->setAutoDefault(false);
    theme::setVariant(add, "outlined");

    const bool weighed = item.captureWeightOnScale.value_or(false);
    // Updates the quantity label and the add button in place. Calling rebuild() instead would
    // delete the very button whose click is being handled.
    auto refresh = [this, item, quantity, add] {
        const double q = chosenQuantity(item);
        quantity->setText(text::shortestDecimal(q));
        add->setEnabled(q != 0);
    };
    // A weighed item has no plus and minus buttons: its quantity comes from the weight dialog.
    if (weighed) {
        second->addWidget(quantity);
    } else {
        auto *minus = new QPushButton(QStringLiteral("−"), line);
        minus->setObjectName(QStringLiteral("minus"));
        auto *plus = new QPushButton(QStringLiteral("+"), line);
        plus->setObjectName(QStringLiteral("plus"));
        for (QPushButton *b : {minus, plus}) {
            b->setAutoDefault(false);
            b->setFixedSize(32, 32);
            theme::setVariant(b, "text");
        }
        connect(minus, &QPushButton::clicked, this, [this, item, refresh] {
            const double q = chosenQuantity(item);
            // Stops at zero: from 1 a press gives 0, which also disables the add button, and a
            // further press changes nothing.
            if (q > 0)
                setChosenQuantity(item, q - 1);
            refresh();
        });
        connect(plus, &QPushButton::clicked, this, [this, item, refresh] {
            const double q = chosenQuantity(item);
            // Compares with the stock before adding: with 3 available, 2 becomes 3 and the next
            // press is ignored. An unknown stock counts as zero, so the quantity cannot be raised.
            if (q < item.available.value_or(0))
                setChosenQuantity(item, q + 1);
            refresh();
        });
        second->addWidget(minus);
        second->addWidget(quantity);
        second->addWidget(plus);
    }
    if (isCombo(item)) {
        auto *list = new QPushButton(line);
        list->setObjectName(QStringLiteral("comboItems"));
        list->setIcon(icons::icon(icons::Kind::List, QColor::fromRgba(theme::primary)));
        list->setToolTip(QStringLiteral("Itens do Combo"));
        list->setAutoDefault(false);
        theme::setVariant(list, "text");
        connect(list, &QPushButton::clicked, this, [this, item] { emit comboPressed(item); });
        second->addWidget(list);
    }
    second->addStretch();
    texts->addLayout(nameRow);
    texts->addLayout(second);
    row->addLayout(texts, 1);
    row->addWidget(add, 0, Qt::AlignVCenter);
    // Sets the first state of the add button, so an item starting at quantity 0 is disabled from
    // the outset.
    refresh();

    connect(add, &QPushButton::clicked, this, [this, item] { emit addPressed(item); });
    // The line has no disabled state of its own, so the tap repeats the rule of the add button and
    // ignores a quantity of zero.
    line->onTap = [this, item] {
        if (chosenQuantity(item) != 0)
            emit lineTapped(item);
    };
    return line;
}

ModalProducts::ModalProducts(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setWindowTitle(QStringLiteral("Pesquisar Produto"));
    setAccessibleName(windowTitle());
    setMinimumWidth(900);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("Pesquisar Produto"));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setMinimumHeight(40);
    m_search->addAction(icons::icon(icons::Kind::Search, QColor(0x75, 0x75, 0x75)), QLineEdit::LeadingPosition);
    m_list = new ProductsListView(this);
    const DialogButtonRow buttons = dialogButtonRow(this, {{QStringLiteral("Fechar"), QStringLiteral("close"), "grey"}});
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons.layout);

    connect(buttons.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this, &ModalProducts::textChanged);
    connect(m_list, &ProductsListView::addPressed, this, &ModalProducts::addPressed);
    connect(m_list, &ProductsListView::lineTapped, this, &ModalProducts::lineTapped);
    connect(m_list, &ProductsListView::comboPressed, this,
            [this](const Item &item) { ComboDetailModal::open(m_context.navigator, item); });
    m_search->setFocus();
    setFocusProxy(m_search);
    m_list->setContent(QString(), m_filteredProducts);
    // Return goes to tapLine(), so a product can be added straight from the search field. The
    // buttons in the lines are not auto-default, so they do not compete for the key.
    ShortcutTable::install(this, {{QKeyCombination(Qt::Key_Return), QStringLiteral("Adicionar o item em foco (ou o primeiro da lista)"),
                                   [this] { tapLine(); }}});
}

// Picks the line that has the focus, or the first one if none has, and runs the same handler as a
// mouse tap, including its check for a zero quantity. An empty list or a hint text gives no lines
// and nothing happens.
void ModalProducts::tapLine()
{
    const QList<QWidget *> lines = m_list->lines();
    if (lines.isEmpty())
        return;
    QWidget *chosen = lines.first();
    for (QWidget *line : lines)
        if (line->hasFocus())
            chosen = line;
    // ResultLine declares no Q_OBJECT, so qobject_cast cannot be used on it.
    if (auto *line = dynamic_cast<ResultLine *>(chosen); line && line->onTap)
        line->onTap();
}

ModalProducts *ModalProducts::open(AppContext &context)
{
    auto *dialog = new ModalProducts(context, context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

// The products already held are redrawn under the new text at once, then replaced when the answer
// arrives. Only texts of three or more characters start a search.
void ModalProducts::textChanged(const QString &text)
{
    m_list->setContent(text, m_filteredProducts);
    if (text.size() > 2)
        search(text);
}

// The text is taken by value because the coroutine goes on after the caller has returned, when a
// reference could be dangling.
QCoro::Task<> ModalProducts::search(QString text)
{
    QPointer<ModalProducts> self(this);
    // Each search takes the next number. If search 5 starts while 4 is waiting, the answer to 4
    // finds m_latestSearch at 5 and is dropped, even if it arrives last.
    const quint64 number = ++m_latestSearch;
    ApiService &api = m_context.api;
    Listed<Item> results;
    // Offline, the kept catalogue answers by name.
    KeptLists::Filter byName;
    byName.text = text;
    byName.fields << QStringLiteral("name");
    try {
        results = co_await api.orKept(api.getItens(text), KeptLists::List::Items, byName);
    } catch (const ServiceError &e) {
        // A failed search leaves the products of the previous one on screen.
        qDebug().noquote() << "Error searching products:" << e.message();
        co_return;
    }
    // A later search was sent meanwhile: its answer, not this one, is the one to show.
    if (!self || number != m_latestSearch)
        co_return;
    m_filteredProducts = results.rows;
    // Uses the field's present text, not the searched one: if the field was emptied while waiting,
    // the hint stays and the answer is only kept for later.
    m_list->setContent(m_search->text(), m_filteredProducts);
    // keptAt is set when the rows come from the kept catalogue, and its time tells the user how
    // old the prices and stock are.
    if (results.keptAt && m_context.navigator)
        m_context.navigator->showMessageBar(
            QStringLiteral("Sem conexão com o servidor: produtos e estoque da última consulta (%1).").arg(text::dateTime(*results.keptAt)));
}

// A combo carries its components, as one added from a card does.
void ModalProducts::addToSale(const Item &item, Money price, double quantity)
{
    // Missing fields get stand-by values: an empty name or type, id 0, an available quantity of 10
    // and not weighed.
    SalesPage::addRow(item.name.value_or(QString()), Quantity::fromDouble(quantity), price, item.id.value_or(0),
                      item.type.value_or(QString()), Quantity::fromDouble(item.available.value_or(10)),
                      item.captureWeightOnScale.value_or(false), item.items);
}

void ModalProducts::addPressed(const Item &item)
{
    // An item that cannot be sold is refused before anything is weighed; the search stays open.
    const std::optional<Money> price = priceToSell(m_context.navigator, item);
    if (!price)
        return;
    // An item sold by the piece is finished here, with the quantity chosen in its line.
    if (!item.captureWeightOnScale.value_or(false)) {
        addToSale(item, *price, m_list->chosenQuantity(item));
        accept();
        return;
    }
    QPointer<ModalProducts> self(this);
    // Runs when the weight is confirmed. The item and its checked price are captured by value, so
    // a new search in the meantime cannot change what is sold.
    auto weighed = [self, item, price = *price](double kg) {
        if (!self)
            return;
        self->m_list->setChosenQuantity(item, kg);
        self->addToSale(item, price, kg);
    };
    // The weight dialog starts from the line's present quantity, for example 1 for an item with
    // stock that has not been weighed yet.
    KgModal *weight = KgModal::open(m_context.navigator, m_list->chosenQuantity(item), weighed);
    // The search closes with the weight dialog, whether the weight was confirmed or not.
    connect(weight, &QDialog::finished, this, [self] {
        if (self)
            self->accept();
    });
}

// Reached by a tap or by Return, both through the line's handler, so the quantity is not zero
// here. A refused price leaves the search open for another choice.
void ModalProducts::lineTapped(const Item &item)
{
    const std::optional<Money> price = priceToSell(m_context.navigator, item);
    if (!price)
        return;
    addToSale(item, *price, m_list->chosenQuantity(item));
    accept();
}

} // namespace brisqa
