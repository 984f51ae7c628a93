#include "views/sales/card_item.h"

#include "widgets/network_image.h"
#include "services/text_forms.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

namespace brisqa {

CardItem::CardItem(const QString &name, const QString &availability, const QString &photo, double quantity,
                   double amount, std::function<void(double)> onTap, QWidget *parent)
    : TapFrame(parent), m_name(name), m_availability(availability), m_quantity(quantity), m_amount(amount),
      m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("cardItem"));
    setStyleSheet(QStringLiteral("#cardItem { background: #0D2B4E; border-radius: 6px; }"
                                 "#cardItem QLabel { color: white; background: transparent; }"));
    setCursor(Qt::PointingHandCursor);
    // No keyboard focus: the scanner's Enter must never tap a card.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(name);
    connect(this, &TapFrame::tapped, this, &CardItem::tap);
    const QSize size(120, 120);
    setFixedSize(size);

    m_picture = new NetworkImage(size, QStringLiteral(":/assets/images/image_default.jpg"), this);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setScaledContents(true);
    auto *veil = new QGraphicsOpacityEffect(m_picture);
    veil->setOpacity(0.6);
    m_picture->setGraphicsEffect(veil);
    m_picture->setUrl(QUrl(photo));
    m_picture->move(0, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    auto *nameLabel = new QLabel(name.left(20) + QStringLiteral("..."), this);
    nameLabel->setObjectName(QStringLiteral("name"));
    nameLabel->setWordWrap(true);
    setToolTip(name);
    setToolTipDuration(3000);
    auto *price = new QLabel(QStringLiteral("R$") + text::moneyNoSymbol(amount), this);
    price->setObjectName(QStringLiteral("price"));
    auto *stock = new QLabel(availability, this);
    stock->setObjectName(QStringLiteral("availability"));
    QFont bold = stock->font();
    bold.setBold(true);
    stock->setFont(bold);
    layout->addWidget(nameLabel);
    layout->addWidget(price);
    layout->addWidget(stock);
    layout->addStretch();
}

QSize CardItem::sizeFor(int windowWidth)
{
    return {qMax(60, windowWidth / 10), 120};
}

void CardItem::setCardSize(const QSize &size)
{
    setFixedSize(size);
    m_picture->setFixedSize(size);
}

void CardItem::setFaded(bool faded)
{
    m_faded = faded;
    if (faded) {
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.5);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

void CardItem::tap()
{
    if (m_onTap)
        m_onTap(m_quantity);
}

} // namespace brisqa
