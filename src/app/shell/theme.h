#pragma once

#include <QColor>
#include <QString>

class QApplication;
class QStyle;
class QWidget;

// The look of the whole client: one palette, one stylesheet, the pt_BR locale and Qt's own
// Portuguese texts for its standard controls. Widgets pick variants through dynamic
// properties ("variant" on buttons and frames) instead of styling themselves.
namespace brisqa::theme {

inline constexpr QRgb primary = 0xFF00374B; // brand colour
inline constexpr QRgb disabled = 0xFF999999;
inline constexpr QRgb secondary = 0xFF2196F3; // links, outlined buttons of the message dialog
inline constexpr QRgb submit = 0xFF435F7A; // fill of the login and recovery buttons
inline constexpr QRgb loginBackground = 0xFFEEEEEE;
inline constexpr QRgb success = 0xFF4CAF50;
inline constexpr QRgb error = 0xFFB00020;

// The brand theme of the date and time pickers.
namespace picker {
inline constexpr QRgb primary = 0xFF00374B;
inline constexpr QRgb onPrimary = 0xFFFFFFFF;
inline constexpr QRgb secondary = 0xFF03DAC6;
inline constexpr QRgb onSecondary = 0xFF000000;
inline constexpr QRgb surface = 0xFFFFFFFF;
inline constexpr QRgb onSurface = 0xFF000000;
} // namespace picker

// The light theme: the client's style (see clientStyle()) over the platform's, and the brand
// palette. Widgets that name a variant carry that variant's stylesheet (setVariant()); no
// stylesheet is set on the application, so the others are drawn by the style alone.
void apply(QApplication &app);
// `base` (owned by the result) under the client's style: table headers in the brand colour,
// plain tables without frame, and drawings with the application's palette itself whenever a
// widget's copy of it holds the same colours, so that widgets share the style's kept pictures.
QStyle *clientStyle(QStyle *base);
// The stylesheet of a variant ("raised", "outlined", "dialogTitle"…); empty for a variant the
// style draws itself ("plain") or an unknown one.
QString variantStyleSheet(const QString &variant);

// pt_BR as the default locale, and Qt's Portuguese translations of its own texts. Returns
// false when the translation file is not installed (the English texts stay).
bool installLocale(QApplication &app);

// "#00374B" -> 0xFF00374B. A missing or malformed value gives the brand colour.
QColor companyColor(const QString &primaryColor);
// The relative luminance of a colour (sRGB, 0..1).
double relativeLuminance(const QColor &c);
// Icons over a background: black above luminance 0.179, white otherwise.
QColor iconColorOver(const QColor &background);

// Marks a push button with one of the stylesheet's variants: "raised", "success" (green), "outlined",
// "text", "grey". A text link is a LinkButton, which draws itself.
void setVariant(QWidget *w, const char *variant);

} // namespace brisqa::theme

namespace brisqa {
// Registers the client's images (":/assets/images/...") when the library is linked statically.
void initResources();
} // namespace brisqa
