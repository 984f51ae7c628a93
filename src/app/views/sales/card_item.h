#pragma once

#include "widgets/tap_frame.h"

#include <functional>

class QLabel;

namespace brisqa {

class NetworkImage;

// A quick-pick card of the sale screen: the item's picture behind its name (cut to 20
// characters and "..."), its price and its availability line, on dark blue. A tap hands the
// card's quantity to the callback.
class CardItem : public TapFrame
{
    Q_OBJECT
public:
    CardItem(const QString &name, const QString &availability, const QString &photo, double quantity,
             double amount, std::function<void(double)> onTap, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QString availability() const { return m_availability; }
    double quantity() const { return m_quantity; }
    double amount() const { return m_amount; }
    // Drawn half transparent (an item that cannot be sold from stock).
    void setFaded(bool faded);
    bool isFaded() const { return m_faded; }
    void tap();

    // The card size: 10% of the window width by 120.
    static QSize sizeFor(int windowWidth);
    void setCardSize(const QSize &size);

private:
    QString m_name;
    QString m_availability;
    double m_quantity;
    double m_amount;
    std::function<void(double)> m_onTap;
    bool m_faded = false;
    NetworkImage *m_picture;
};

} // namespace brisqa
