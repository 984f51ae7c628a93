/*
 * Builds a label with no parent, so the caller has to place it in a widget or delete it;
 * StatusColour::Green gives the green background and any other value the red.
 */
#include "widgets/status_label.h"

#include <QLabel>

namespace brisqa {

QLabel *statusLabel(const QString &text, StatusColour colour)
{
    auto *label = new QLabel(text);
    // The style sheet's "QLabel#status" selector matches on this object name.
    label->setObjectName(QStringLiteral("status"));
    label->setAccessibleName(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel#status { background: %1; color: white; font-weight: bold; font-size: 8pt;"
                                        " border-radius: 4px; padding: 2px 6px; margin: 8px 4px; }")
                             .arg(colour == StatusColour::Green ? QStringLiteral("#4CAF50") : QStringLiteral("#E53935")));
    return label;
}

} // namespace brisqa
