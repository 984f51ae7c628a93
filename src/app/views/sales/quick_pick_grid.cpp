/*
 * Fills a flow layout with cards for the first items of the catalogue, placeholders and a search
 * card. Each setItems call clears the flow and builds it again, except for the search card, which
 * is made once and only taken out, hidden and put back. Sizes come from m_cardSize, which
 * resizeCards stores, so cards made later get the size last asked for. Taps leave the grid as the
 * signals itemPicked and searchRequested.
 */
#include "views/sales/quick_pick_grid.h"

#include "shell/theme.h"
#include "views/sales/card_item.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/shimmer.h"
#include "widgets/tap_frame.h"
#include "services/text_forms.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brisqa {

namespace {

constexpr int kGridCards = 11;       // cards and placeholders of the quick-pick row
constexpr int kSearchCardFrom = 7;   // items from which the search card is shown
constexpr int kExtraBlockBelow = 5;  // items below which a further block of placeholders follows
constexpr int kExtraBlock = 12;

// Agrees with isOutOfStock: the items that read "Indisponível" here are the ones whose card is
// faded. An absent stock counts as none.
QString availabilityLine(const Item &item)
{
    if (item.type == QLatin1String("Combo"))
        return QStringLiteral("Dísponivel");
    if (item.available && *item.available > 0)
        return QStringLiteral("Qtd. ") + text::shortestDecimal(*item.available);
    return QStringLiteral("Indisponível");
}

} // namespace

QuickPickGrid::QuickPickGrid(const QString &photoFallback, QWidget *parent)
    : QWidget(parent), m_photoFallback(photoFallback), m_layout(new FlowLayout(this, 8))
{
    setObjectName(QStringLiteral("quickPickGrid"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Made with the grid, so that Tab reaches it where it is shown (before the cart), however
    // late the catalogue comes; shown in the flow for a long catalogue only.
    m_searchCard = makeSearchCard();
    m_searchCard->hide();
    // Fills the grid with placeholders until a catalogue is set.
    setItems({});
}

bool QuickPickGrid::isOutOfStock(const Item &item)
{
    return item.type != QLatin1String("Combo") && !(item.available && *item.available > 0);
}

// Without items the grid holds 12 placeholders. Three items give 3 cards, 8 placeholders to fill
// the row and the further 12. Seven give 7 cards, 4 placeholders and the search card; twenty give
// 11 cards and the search card.
void QuickPickGrid::setItems(const QList<Item> &items)
{
    while (QLayoutItem *li = m_layout->takeAt(0)) {
        // The search card must survive, as it is put back below and keeps its place in the tab
        // order. Its layout item is deleted like the others, because addWidget makes a new one.
        if (li->widget() != m_searchCard)
            delete li->widget();
        delete li;
    }
    m_searchCard->hide();
    const int n = int(items.size());
    if (n > 0) {
        for (int i = 0; i < qMin(n, kGridCards); ++i) {
            // A copy, which the card's callback captures, so a tap does not depend on the caller's
            // list still being there.
            const Item item = items.at(i);
            auto *card = new CardItem(item.name.value_or(QString()), availabilityLine(item),
                                      item.photo.value_or(m_photoFallback), 1.0,
                                      item.price.value_or(QString()).toDouble(),
                                      [this, item](double) { emit itemPicked(item); }, this);
            card->setFaded(isOutOfStock(item));
            m_layout->addWidget(card);
        }
        for (int i = n; i < kGridCards; ++i)
            addPlaceholder();
        if (n >= kSearchCardFrom)
            m_layout->addWidget(m_searchCard);
    }
    if (n < kExtraBlockBelow)
        for (int i = 0; i < kExtraBlock; ++i)
            addPlaceholder();
    // The cards and placeholders just made have no size from the grid yet; this gives it to them
    // before they are shown.
    resizeCards(m_cardSize);
    // The whole grid shows at once, in place, the search card with the cards made now.
    for (int i = 0; i < m_layout->count(); ++i)
        m_layout->itemAt(i)->widget()->show();
    // Lays the flow out now instead of at the next layout request, so the new cards do not first
    // appear out of place.
    m_layout->activate();
}

void QuickPickGrid::resizeCards(const QSize &size)
{
    m_cardSize = size;
    for (int i = 0; i < m_layout->count(); ++i) {
        QWidget *w = m_layout->itemAt(i)->widget();
        // A card takes its size through its own setter; placeholders and the search card are
        // simply fixed to it.
        if (auto *card = qobject_cast<CardItem *>(w))
            card->setCardSize(size);
        else if (w)
            w->setFixedSize(size);
    }
}

// The size is not set here: setItems calls resizeCards once everything is in the flow.
void QuickPickGrid::addPlaceholder()
{
    auto *shimmer = new Shimmer(this);
    shimmer->setObjectName(QStringLiteral("placeholder"));
    m_layout->addWidget(shimmer);
}

// Left out of the flow here; setItems decides whether it is put in.
QWidget *QuickPickGrid::makeSearchCard()
{
    auto *card = new TapFrame(this);
    card->setCursor(Qt::PointingHandCursor);
    connect(card, &TapFrame::tapped, this, &QuickPickGrid::searchRequested);
    card->setObjectName(QStringLiteral("searchCard"));
    card->setKeyboardTap(QStringLiteral("Pesquisar Item"));
    card->setStyleSheet(QStringLiteral("#searchCard { background: white; border: 1px solid #BDBDBD; border-radius: 6px; }"
                                       "#searchCard:focus { border: 2px solid #FFB300; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setSpacing(2);
    auto *icon = new QLabel(card);
    icon->setPixmap(icons::icon(icons::Kind::Search, QColor::fromRgba(theme::primary), 36).pixmap(36, 36));
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    for (const QString &word : {QStringLiteral("Pesquisar"), QStringLiteral("Item")}) {
        auto *label = new QLabel(word, card);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addStretch();
    return card;
}

} // namespace brisqa
