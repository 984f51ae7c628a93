/*
 * Builds a read-only dialog from a combo's JSON children, one selectable text block for each, in a
 * scrolling list with a close button. All the content is made in the constructor, so later changes
 * to the item do not show.
 */
#include "views/sales/combo_detail.h"

#include "models/json_read.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "widgets/dialog_frame.h"
#include "services/text_forms.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brisqa {

ComboDetailModal::ComboDetailModal(const Item &combo, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("comboDetail"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("Detalhes de ") + combo.name.value_or(QString()), 420, 10);
    auto *heading = new QLabel(QStringLiteral("Itens do Combo:"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(heading);

    // Made without a parent: the scroll area takes ownership in setWidget.
    auto *list = new QWidget;
    auto *lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    for (const QJsonValue &v : combo.items) {
        const QJsonObject child = v.toObject();
        const QString name = child.value(QLatin1String("item")).toObject().value(QLatin1String("name")).toString();
        const QString qty = jsonTextForm(child.value(QLatin1String("qty")));
        const QJsonValue subtotal = child.value(QLatin1String("subtotal"));
        // The subtotal may come as a JSON string or number: "12.5" and 12.5 both give 12.5. A
        // missing value or a string that is not a number gives 0.
        const double value = subtotal.isString() ? subtotal.toString().toDouble() : subtotal.toDouble();
        // The three texts go in with a single arg call, so a "%2" inside a name is not taken for a
        // placeholder.
        auto *entry = new QLabel(QStringLiteral("Nome: %1\nQuantidade: %2\nValor: R$ %3")
                                     .arg(name, qty, text::moneyNoSymbol(value).trimmed()),
                                 list);
        entry->setObjectName(QStringLiteral("child"));
        entry->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(entry);
    }
    // Takes up the spare height, so that a short list stays at the top.
    lines->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(420);
    layout->addWidget(scroll);

    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("Fechar"), QStringLiteral("close")}});
    layout->addLayout(row.layout);
    connect(row.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
}

ComboDetailModal *ComboDetailModal::open(Navigator *nav, const Item &combo)
{
    auto *dialog = new ComboDetailModal(combo, nav->window());
    nav->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

} // namespace brisqa
