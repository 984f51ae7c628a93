#pragma once

#include <QString>

class QLabel;

namespace brisqa {

enum class StatusColour { Green, Red };

// A small coloured label with white bold text ("REALIZADA", "CANCELADA", "ABERTO", "FECHADO"),
// for a table cell. Its accessible name is its text.
QLabel *statusLabel(const QString &text, StatusColour colour);

} // namespace brisqa
