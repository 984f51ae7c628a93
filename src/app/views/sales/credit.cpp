/*
 * Lets the operator split an amount into parcels, pick a card flag and enter an NSU, then passes
 * the choice to a callback. The constructor builds the widgets, fills them from the current state
 * and only then asks for the flags; when these arrive, the tiles are rebuilt. A selected flag is
 * kept as its position in the loaded list, and tiles, selection and confirmation all refer to that
 * position. Confirming without a flag only warns and leaves the dialog open.
 */
#include "views/sales/credit.h"

#include "widgets/dialog_frame.h"
#include "shell/app_context.h"
#include "routes/async_apply.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "widgets/warning_dialog.h"
#include "widgets/icons.h"
#include "widgets/network_image.h"
#include "services/api_service.h"
#include "services/text_forms.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

constexpr int kMaxParcels = 12;
constexpr int kFlagWidth = 100;
constexpr int kFlagHeight = 64;
// Eight places fill two rows: with tiles 68 high and 8 between them, 2 * 68 + 8 = 144 pixels.
constexpr int kFlagsPerRow = 4;
constexpr int kFlagSpacing = 8;

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

// The amount comes as text and is kept both ways: the number for the sums, the text to tell a
// blank amount. Text that is not a number counts as 0.
CreditDialog::CreditDialog(AppContext &context, const QString &value,
                           std::function<void(const PaymentDetails &)> onConfirm, QWidget *parent)
    : QDialog(parent), m_context(context), m_onConfirm(std::move(onConfirm)), m_valueText(value),
      m_value(value.trimmed().toDouble())
{
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("Parcelamento"), 560, 14);

    auto *due = new QLabel(QStringLiteral("Valor a ser pago: ") + text::money(text::fixed(m_value, 2).toDouble()), this);
    due->setObjectName(QStringLiteral("due"));
    layout->addWidget(due);

    auto *parcelsRow = new QHBoxLayout;
    parcelsRow->addWidget(new QLabel(QStringLiteral("Parcelas"), this));
    auto arrow = [this](icons::Kind kind, const QString &name, const QString &accessible) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setAccessibleName(accessible);
        b->setIcon(icons::icon(kind, QColor::fromRgba(theme::primary)));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        return b;
    };
    auto *up = arrow(icons::Kind::ArrowUp, QStringLiteral("up"), QStringLiteral("Mais uma parcela"));
    auto *down = arrow(icons::Kind::ArrowDown, QStringLiteral("down"), QStringLiteral("Menos uma parcela"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("parcels"));
    m_count->setMinimumWidth(24);
    m_count->setAlignment(Qt::AlignCenter);
    m_parcelValue = new QLabel(this);
    m_parcelValue->setObjectName(QStringLiteral("parcelValue"));
    parcelsRow->addWidget(up);
    parcelsRow->addWidget(m_count);
    parcelsRow->addWidget(down);
    parcelsRow->addSpacing(16);
    parcelsRow->addWidget(m_parcelValue);
    parcelsRow->addStretch();
    layout->addLayout(parcelsRow);
    connect(up, &QToolButton::clicked, this, &CreditDialog::incrementParcela);
    connect(down, &QToolButton::clicked, this, &CreditDialog::decrementParcela);

    layout->addWidget(boldLabel(QStringLiteral("Créditos disponíveis:"), this));
    m_flagArea = new QWidget(this);
    m_flagArea->setObjectName(QStringLiteral("flags"));
    auto *flagsLayout = new QGridLayout(m_flagArea);
    flagsLayout->setContentsMargins(0, 0, 0, 0);
    flagsLayout->setSpacing(kFlagSpacing);
    flagsLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the eight tiles from the start: the dialog keeps its size when they arrive.
    m_flagArea->setMinimumHeight(2 * (kFlagHeight + 4) + kFlagSpacing);
    layout->addWidget(m_flagArea);

    auto *nsuLabel = new QLabel(QStringLiteral("NSU"), this);
    layout->addWidget(nsuLabel);
    m_nsu = new QLineEdit(this);
    m_nsu->setObjectName(QStringLiteral("nsu"));
    m_nsu->setPlaceholderText(QStringLiteral("NSU"));
    m_nsu->setAccessibleName(QStringLiteral("NSU"));
    m_nsu->setMinimumHeight(40);
    nsuLabel->setBuddy(m_nsu);
    layout->addWidget(m_nsu);

    const DialogButtonRow buttons = dialogButtonRow(this, {{QStringLiteral("Cancelar"), QStringLiteral("cancel"), "grey"},
                                                           {QStringLiteral("Confirmar"), QStringLiteral("confirm"), "raised", true}});
    layout->addLayout(buttons.layout);
    // The buttons come back in the order they were listed: 0 cancels, 1 confirms.
    connect(buttons.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons.buttons[1], &QPushButton::clicked, this, &CreditDialog::confirm);

    // Both calls need the labels and the flag area made above. With no flags loaded yet,
    // rebuildFlags puts up the "none available" text.
    refreshParcels();
    rebuildFlags();
    setFocusProxy(m_nsu);
    fetchCredit();
}

CreditDialog *CreditDialog::open(AppContext &context, const QString &value,
                                 std::function<void(const PaymentDetails &)> onConfirm)
{
    auto *dialog = new CreditDialog(context, value, std::move(onConfirm), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

// Goes through a fixed display order of places counted from 1, skips those beyond the count and
// returns positions counted from 0. With 3 flags the places 3, 2, 1 give 2, 1, 0; with 8 or more
// the result is 7, 5, 2, 3, 4, 1, 0, 6, so flags after the eighth get no tile.
QList<int> CreditDialog::shownFlagPositions(int flagCount)
{
    QList<int> out;
    for (int place : {8, 6, 3, 4, 5, 2, 1, 7})
        if (place <= flagCount)
            out << place - 1;
    return out;
}

void CreditDialog::fetchCredit()
{
    ApiService &api = m_context.api;
    applyWhenLoaded<Listed<Credit>>(this, api.orKept(api.getCredit(), KeptLists::List::CardFlags), [this](Listed<Credit> flags) {
        m_allcredit = std::move(flags.rows);
        // The selection is a position in the old list and could mean another flag in the new one,
        // so it is dropped before the tiles are rebuilt.
        m_selected.reset();
        rebuildFlags();
    }, "Error fetching card flags");
}

void CreditDialog::incrementParcela()
{
    // The count stops at 12 here and at 1 in decrementParcela, which keeps the divisions by it
    // away from zero.
    if (m_parcels < kMaxParcels) {
        ++m_parcels;
        refreshParcels();
    }
}

void CreditDialog::decrementParcela()
{
    if (m_parcels > 1) {
        --m_parcels;
        refreshParcels();
    }
}

void CreditDialog::refreshParcels()
{
    m_count->setText(QString::number(m_parcels));
    const double parcel = m_valueText.trimmed().isEmpty() ? 0.0 : m_value / m_parcels;
    m_parcelValue->setText(QStringLiteral("Valor da parcela: R$") + text::moneyNoSymbol(parcel));
}

void CreditDialog::rebuildFlags()
{
    auto *layout = static_cast<QGridLayout *>(m_flagArea->layout());
    // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The pointers refer to tiles deleted just above.
    m_tiles.clear();
    if (m_allcredit.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Nenhum crédito disponível"), m_flagArea);
        none->setObjectName(QStringLiteral("noFlags"));
        layout->addWidget(none, 0, 0);
        return;
    }
    for (int position : shownFlagPositions(int(m_allcredit.size()))) {
        const Credit &flag = m_allcredit.at(position);
        auto *tile = new QToolButton(m_flagArea);
        tile->setObjectName(QStringLiteral("flag"));
        tile->setAccessibleName(flag.name.value_or(QString()));
        tile->setToolTip(flag.name.value_or(QString()));
        tile->setAutoRaise(true);
        tile->setCheckable(true);
        // With nothing selected the optional equals no position, so every tile starts unchecked
        // and dimmed.
        tile->setChecked(m_selected == position);
        tile->setFixedSize(kFlagWidth + 4, kFlagHeight + 4);
        // selectFlag reads this back, because the order of the tiles is not the order of the list.
        tile->setProperty("position", position);
        auto *image = new NetworkImage(QSize(kFlagWidth, kFlagHeight), QStringLiteral(":/assets/images/image_default.jpg"), tile);
        // Centres the 100 by 64 picture in the 104 by 68 tile.
        image->move(2, 2);
        // Lets clicks on the picture through to the tile beneath it.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->setUrl(QUrl(flag.imageUrl.value_or(QString())));
        auto *opacity = new QGraphicsOpacityEffect(tile);
        opacity->setOpacity(m_selected == position ? 1.0 : 0.5);
        tile->setGraphicsEffect(opacity);
        connect(tile, &QToolButton::clicked, this, [this, position] { selectFlag(position); });
        // The tile is appended after this line, so the size is its own index: the fifth tile has
        // 4, which gives row 1, column 0.
        layout->addWidget(tile, int(m_tiles.size()) / kFlagsPerRow, int(m_tiles.size()) % kFlagsPerRow);
        m_tiles << tile;
    }
}

// Updates the tiles in place. It runs from a tile's clicked signal, and a rebuild would delete
// that tile while it is still sending.
void CreditDialog::selectFlag(int position)
{
    if (position < 0 || position >= m_allcredit.size())
        return;
    m_selected = position;
    for (QWidget *tile : m_tiles) {
        const bool selected = tile->property("position").toInt() == position;
        // The click has already toggled the button, so pressing the selected tile again would
        // uncheck it; this sets it back.
        static_cast<QToolButton *>(tile)->setChecked(selected);
        // The cast holds because rebuildFlags gives each tile an opacity effect, which the tile
        // then owns.
        static_cast<QGraphicsOpacityEffect *>(tile->graphicsEffect())->setOpacity(selected ? 1.0 : 0.5);
    }
}

void CreditDialog::confirm()
{
    if (!m_selected) {
        WarningDialog::show(m_context.navigator, QStringLiteral("Selecione uma bandeira válida!"));
        return;
    }
    const Credit &flag = m_allcredit.at(*m_selected);
    PaymentDetails details;
    // A flag without an id is passed on as an empty string.
    details.flagId = flag.id ? text::integer(*flag.id) : QString();
    details.parcels = QString::number(m_parcels);
    details.parcelValue = text::fixed(m_value / m_parcels, 2);
    details.nsu = m_nsu->text();
    // Copied, and the details gathered, before the dialog closes: closing may lead to its
    // deletion, so only locals are used after accept. The callback thus runs with the dialog
    // already accepted.
    const auto onConfirm = m_onConfirm;
    accept();
    if (onConfirm)
        onConfirm(details);
}

} // namespace brisqa
