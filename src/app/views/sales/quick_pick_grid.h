#pragma once

#include "models/item.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

namespace brisqa {

class FlowLayout;

// The quick-pick cards over the sale screen's cart: the first items of the catalogue, grey
// placeholders up to a full row, the search card for a long catalogue and a further block of
// placeholders while the catalogue is short (or has not arrived). A card shows its item's
// availability and is faded when the item is out of stock.
class QuickPickGrid : public QWidget
{
    Q_OBJECT
public:
    // `photoFallback` is the picture of an item without one.
    explicit QuickPickGrid(const QString &photoFallback, QWidget *parent = nullptr);

    void setItems(const QList<Item> &items);
    void resizeCards(const QSize &size);

    // Not a combo, and no stock above 0.
    static bool isOutOfStock(const Item &item);

signals:
    // A tap on an item's card.
    void itemPicked(const Item &item);
    // A tap on the search card.
    void searchRequested();

private:
    void addPlaceholder();
    QWidget *makeSearchCard();

    QString m_photoFallback;
    FlowLayout *m_layout;
    QSize m_cardSize{102, 120};
    QWidget *m_searchCard = nullptr;
};

} // namespace brisqa
