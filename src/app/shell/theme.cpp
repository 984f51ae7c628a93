#include "shell/theme.h"

#include <QApplication>
#include <QFrame>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTranslator>
#include <QWidget>

#include <cmath>
#include <optional>

namespace brisqa::theme {

namespace {

// The looks of buttons that name a variant.
enum class ButtonLook { None, Raised, Success, Outlined, Grey, Text };

ButtonLook buttonLookNamed(const QString &variant)
{
    if (variant.isEmpty())
        return ButtonLook::None;
    static const QHash<QString, ButtonLook> looks { { QStringLiteral("raised"), ButtonLook::Raised },
        { QStringLiteral("success"), ButtonLook::Success },
        { QStringLiteral("outlined"), ButtonLook::Outlined }, { QStringLiteral("grey"), ButtonLook::Grey },
        { QStringLiteral("text"), ButtonLook::Text } };
    return looks.value(variant, ButtonLook::None);
}

// The client's style over the platform's: the brand's buttons, table headers and plain tables, and
// widgets drawn with the application's palette itself.
//
// Qt gives every widget its own copy of an application palette that was set by hand, each with
// a cache key of its own, and the style keys the pictures it keeps of its controls (buttons,
// frames, drop-downs) by that key: with the brand palette, every new widget missed the style's
// picture cache and its controls were drawn afresh. This style hands the base style the
// application's own palette whenever a widget's copy holds the same colours, so that widgets
// share their pictures again; a widget with colours of its own keeps them.
//
// The buttons, headers and plain tables are drawn here rather than by a stylesheet: a stylesheet
// set on the application puts every widget of every screen through the stylesheet machinery,
// which costs a good part of opening a screen, and one set on a widget costs that widget as much.
// Only the titles, the message bar, cards and dialogs that name a variant carry a stylesheet.
class ClientStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        QProxyStyle::drawPrimitive(element, shared(option), painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        if (element == CE_PushButtonBevel || element == CE_PushButtonLabel) {
            if (const ButtonLook look = buttonLook(widget); look != ButtonLook::None && option) {
                if (element == CE_PushButtonBevel)
                    drawButtonPanel(look, *option, painter);
                else
                    drawButtonLabel(look, option, painter, widget);
                return;
            }
        }
        if (element == CE_HeaderSection && option) {
            // A flat section in the brand colour, without borders.
            painter->fillRect(option->rect, QColor::fromRgba(primary));
            return;
        }
        if (element == CE_HeaderLabel) {
            if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option)) {
                QStyleOptionHeader white = *header;
                white.palette = headerPalette();
                white.rect = header->rect.adjusted(kHeaderPadding - headerMargin(widget), 0, 0, 0);
                painter->save();
                painter->setFont(headerFont(painter->font()));
                QProxyStyle::drawControl(element, &white, painter, widget);
                painter->restore();
                return;
            }
        }
        QProxyStyle::drawControl(element, shared(option), painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, shared(option), painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
        const QWidget *widget) const override
    {
        if (type == CT_PushButton) {
            // The label with the variant's padding (and the outline's width) all round.
            switch (buttonLook(widget)) {
            case ButtonLook::None:
                break;
            case ButtonLook::Text:
                return size + QSize(2 * 8, 2 * 6);
            case ButtonLook::Outlined:
                return size + QSize(2 * 16 + 2, 2 * 6 + 2);
            default:
                return size + QSize(2 * 16, 2 * 6);
            }
        }
        if (type == CT_HeaderSection) {
            if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option)) {
                // The label in the heavier weight with the style's margin, and the section's
                // padding all round.
                const QFontMetrics &metrics = headerMetrics(widget ? widget->font() : QApplication::font());
                const int edge = 2 * (headerMargin(widget) + kHeaderPadding);
                QSize s = metrics.size(0, header->text) + QSize(edge, edge);
                if (header->sortIndicator != QStyleOptionHeader::None)
                    s.rwidth() += pixelMetric(PM_HeaderMarkSize, option, widget) + kHeaderPadding;
                return s;
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Table_GridLineColor && isPlainTable(widget))
            return int(qRgb(0xE0, 0xE0, 0xE0));
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        if (auto *frame = qobject_cast<QFrame *>(widget); frame && isPlainTable(widget))
            frame->setFrameShape(QFrame::NoFrame);
    }
    using QProxyStyle::polish;

private:
    static constexpr int kHeaderPadding = 6;

    static ButtonLook buttonLook(const QWidget *widget)
    {
        return widget && widget->inherits("QPushButton")
            ? buttonLookNamed(widget->property("variant").toString())
            : ButtonLook::None;
    }

    // The variant's panel: filled with its colour (or left to what is behind) with rounded
    // corners, and its outline; the focus thickens the outline or draws one.
    static void drawButtonPanel(ButtonLook look, const QStyleOption &option, QPainter *painter)
    {
        const bool enabled = option.state & State_Enabled;
        const bool focus = enabled && (option.state & State_HasFocus);
        const QColor amber(0xFF, 0xB3, 0x00);
        QColor fill, outline;
        qreal width = 0;
        switch (look) {
        case ButtonLook::Raised:
        case ButtonLook::Success:
            fill = QColor::fromRgba(enabled ? (look == ButtonLook::Raised ? primary : success) : disabled);
            if (focus) {
                outline = amber;
                width = 2;
            }
            break;
        case ButtonLook::Grey:
            fill = QColor(0x9E, 0x9E, 0x9E);
            if (focus) {
                outline = QColor(0x61, 0x61, 0x61);
                width = 2;
            }
            break;
        case ButtonLook::Outlined:
            outline = enabled ? QColor::fromRgba(secondary) : QColor(0xBD, 0xBD, 0xBD);
            width = focus ? 2 : 1;
            break;
        case ButtonLook::Text:
        case ButtonLook::None:
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF r = option.rect;
        constexpr qreal radius = 4;
        if (fill.isValid()) {
            QPainterPath panel;
            panel.addRoundedRect(r, radius, radius);
            painter->fillPath(panel, fill);
        }
        if (width > 0) {
            const qreal half = width / 2;
            painter->setPen(QPen(outline, width));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(r.adjusted(half, half, -half, -half), radius - half, radius - half);
        }
        painter->restore();
    }

    // The label in the variant's colour (underlined with the focus, for text buttons).
    void drawButtonLabel(
        ButtonLook look, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
    {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (!button)
            return;
        const bool enabled = option->state & State_Enabled;
        QColor text = Qt::white;
        if (look == ButtonLook::Raised || look == ButtonLook::Success)
            text = enabled ? QColor(Qt::white) : QColor(0xEE, 0xEE, 0xEE);
        else if (look == ButtonLook::Outlined)
            text = enabled ? QColor::fromRgba(secondary) : QColor(0x99, 0x99, 0x99);
        else if (look == ButtonLook::Text)
            text = QColor::fromRgba(primary);
        QStyleOptionButton coloured = *button;
        for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            coloured.palette.setColor(group, QPalette::ButtonText, text);
        painter->save();
        if (look == ButtonLook::Text && enabled && (option->state & State_HasFocus)) {
            QFont underlined = painter->font();
            underlined.setUnderline(true);
            painter->setFont(underlined);
        }
        QProxyStyle::drawControl(CE_PushButtonLabel, &coloured, painter, widget);
        painter->restore();
    }

    static bool isPlainTable(const QWidget *widget)
    {
        return widget && widget->inherits("QTableView")
            && widget->property("variant").toString() == QLatin1String("plain");
    }

    static QFont headerFont(QFont font)
    {
        font.setWeight(QFont::DemiBold);
        return font;
    }

    // The metrics of the heavier weight of `font`, kept for the last font asked about: a
    // header asks for each of its sections in turn.
    const QFontMetrics &headerMetrics(const QFont &font) const
    {
        if (!m_headerMetrics || font != m_headerMetricsFont) {
            m_headerMetricsFont = font;
            m_headerMetrics.emplace(headerFont(font));
        }
        return *m_headerMetrics;
    }
    mutable QFont m_headerMetricsFont;
    mutable std::optional<QFontMetrics> m_headerMetrics;

    static QPalette headerPalette()
    {
        QPalette p = QApplication::palette();
        for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            p.setColor(group, QPalette::ButtonText, Qt::white);
        return p;
    }

    int headerMargin(const QWidget *widget) const { return pixelMetric(PM_HeaderMargin, nullptr, widget); }

    // The option itself, its palette swapped for the application's when they are equal. The
    // option is the caller's own for this drawing, and an equal palette draws the same.
    template <typename Option> static const Option *shared(const Option *option)
    {
        if (!option)
            return option;
        const QPalette app = QApplication::palette();
        if (option->palette.cacheKey() != app.cacheKey() && option->palette == app)
            const_cast<Option *>(option)->palette = app;
        return option;
    }
};

// The stylesheet of each variant, for the widgets that name it.
const QHash<QString, QString> &variantSheets()
{
    static const QHash<QString, QString> sheets = [] {
        QHash<QString, QString> h;
        h.insert(QStringLiteral("card"),
            QStringLiteral(R"(QFrame[variant="card"] { background: white; border-radius: 10px; })"));
        h.insert(QStringLiteral("route"),
            QStringLiteral(R"(QDialog[variant="route"] { background: white; border-radius: 6px; })"));
        h.insert(QStringLiteral("dialogTitle"),
            QStringLiteral(
                R"(QLabel[variant="dialogTitle"] { font-size: 18pt; font-weight: 600; color: black; })"));
        h.insert(QStringLiteral("messageBar"), QStringLiteral(R"(
QLabel[variant="messageBar"] {
  background: #323232; color: white; padding: 14px 16px; border-radius: 4px; font-size: 11pt;
}
)"));
        return h;
    }();
    return sheets;
}

} // namespace

QStyle *clientStyle(QStyle *base)
{
    return new ClientStyle(base);
}

QString variantStyleSheet(const QString &variant)
{
    return variantSheets().value(variant);
}

void apply(QApplication &app)
{
    if (!dynamic_cast<ClientStyle *>(app.style()))
        app.setStyle(new ClientStyle(app.style())); // which the client's style now owns
    QPalette p = app.style()->standardPalette();
    const QColor brand = QColor::fromRgba(primary);
    const QColor grey = QColor::fromRgba(disabled);
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, brand);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor::fromRgba(secondary));
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, grey);
    app.setPalette(p);
}

bool installLocale(QApplication &app)
{
    const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(ptBR);
    auto *translator = new QTranslator(&app);
    if (!translator->load(ptBR, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

QColor companyColor(const QString &primaryColor)
{
    static const QColor fallback = QColor::fromRgba(primary);
    if (primaryColor.size() != 7 || !primaryColor.startsWith(QLatin1Char('#')))
        return fallback;
    bool ok = false;
    const uint rgb = primaryColor.mid(1).toUInt(&ok, 16);
    if (!ok)
        return fallback;
    return QColor::fromRgba(0xFF000000u | rgb);
}

double relativeLuminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor iconColorOver(const QColor &background)
{
    return relativeLuminance(background) > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

void setVariant(QWidget *w, const char *variant)
{
    const QString name = QString::fromLatin1(variant);
    const QString sheet = variantStyleSheet(name);
    w->setProperty("variant", name);
    if (const ButtonLook look = buttonLookNamed(name);
        look != ButtonLook::None && w->inherits("QPushButton")) {
        // Drawn by the client's style; the label's weight is the button's own font.
        QFont font = w->font();
        font.setWeight(look == ButtonLook::Outlined ? QFont::Normal : QFont::DemiBold);
        w->setFont(font);
    }
    // The stylesheet is set anew even when it is the same, so that its rules see the property.
    if (!w->styleSheet().isEmpty())
        w->setStyleSheet(QString());
    if (!sheet.isEmpty())
        w->setStyleSheet(sheet);
    else
        w->style()->polish(w);
}

} // namespace brisqa::theme

static void initBrisqaImages()
{
    Q_INIT_RESOURCE(images);
}

void brisqa::initResources()
{
    static const bool done = (initBrisqaImages(), true);
    Q_UNUSED(done);
}
