/*
 * Shows the operator, the professional and the customer of a sale, one box below the other. The
 * constructor makes the boxes through section, adds the counter sale icon beside the customer's
 * photo and then fills the panel with an empty People. After that setPeople does the updating, and
 * taps leave the panel as its own signals, so the panel itself changes nothing about the sale.
 */
#include "views/sales/people_panel.h"

#include "shell/theme.h"
#include "widgets/icons.h"
#include "widgets/network_image.h"
#include "widgets/tap_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// A photo already showing the same address is left alone, so repeated updates do not set it again;
// an empty address is set each time. The prompt replaces an absent name only: a name that is
// present but empty shows as empty.
void showPerson(NetworkImage *photo, QLabel *name, const std::optional<QString> &url, const std::optional<QString> &text,
                const QString &absent)
{
    const QUrl address = url && !url->isEmpty() ? QUrl(*url) : QUrl();
    if (photo->url() != address || address.isEmpty())
        photo->setUrl(address);
    name->setText(text.value_or(absent));
}

} // namespace

PeoplePanel::PeoplePanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_operatorPhoto = section(layout, QStringLiteral("OPERADOR"), nullptr, &m_operatorName);
    m_professionalPhoto = section(layout, QStringLiteral("PROFISSIONAL"), &PeoplePanel::professionalTapped,
                                  &m_professionalName);
    m_customerPhoto = section(layout, QStringLiteral("CLIENTE"), &PeoplePanel::customerTapped, &m_customerName);
    // Put in the same row as the customer's photo and given its size, so that the name keeps its
    // place when setPeople swaps one for the other.
    m_counterIcon = new QLabel(m_customerPhoto->parentWidget());
    m_counterIcon->setObjectName(QStringLiteral("counterSaleIcon"));
    m_counterIcon->setFixedSize(m_customerPhoto->size());
    m_counterIcon->setAlignment(Qt::AlignCenter);
    m_counterIcon->setPixmap(icons::icon(icons::Kind::Computer, QColor::fromRgba(theme::primary), 40).pixmap(40, 40));
    // The cast relies on section giving the photo's row a QHBoxLayout; a change of layout there
    // must be followed here.
    static_cast<QHBoxLayout *>(m_customerPhoto->parentWidget()->layout())->insertWidget(0, m_counterIcon);
    // Needs the boxes and the icon made above. With nobody set, it shows the prompts and a counter
    // sale.
    setPeople(People{});
}

void PeoplePanel::setPeople(const People &people)
{
    showPerson(m_operatorPhoto, m_operatorName, people.operatorPhoto, people.operatorName,
               QStringLiteral("SELECIONAR OPERADOR"));
    showPerson(m_professionalPhoto, m_professionalName, people.professionalAvatar, people.professionalName,
               QStringLiteral("SELECIONAR PROFISSIONAL"));
    // The icon follows customerId and the text below follows customerName, so a caller should set
    // or clear the two together.
    const bool counterSale = !people.customerId.has_value();
    m_counterIcon->setVisible(counterSale);
    m_customerPhoto->setVisible(!counterSale);
    m_customerPhoto->setUrl(QUrl());
    m_customerName->setText(people.customerName.value_or(QStringLiteral("VENDA BALCÃO")));
}

// Makes one captioned box and returns its photo, handing the name label back through `name`. A
// null `tapped` gives a box without the hand cursor and without a connection; otherwise the box's
// tap is passed on as that signal of the panel.
NetworkImage *PeoplePanel::section(QVBoxLayout *layout, const QString &caption, void (PeoplePanel::*tapped)(),
                                   QLabel **name)
{
    auto *box = new TapFrame(this);
    if (tapped) {
        box->setCursor(Qt::PointingHandCursor);
        connect(box, &TapFrame::tapped, this, tapped);
    }
    // The caption is also the object name that the style below selects, so it must be usable as a
    // style sheet id: one word, without blanks.
    box->setObjectName(caption);
    box->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }").arg(caption));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(12, 8, 12, 8);
    auto *title = new QLabel(caption, box);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #616161;"));
    v->addWidget(title);
    auto *row = new QWidget(box);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *photo = new NetworkImage(QSize(48, 48), QStringLiteral(":/assets/images/avatar-default.jpg"), row);
    photo->setObjectName(QStringLiteral("photo"));
    *name = new QLabel(row);
    (*name)->setObjectName(QStringLiteral("name"));
    (*name)->setWordWrap(true);
    h->addWidget(photo);
    h->addWidget(*name, 1);
    v->addWidget(row);
    layout->addWidget(box);
    return photo;
}

} // namespace brisqa
