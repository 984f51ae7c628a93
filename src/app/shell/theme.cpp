#include "shell/theme.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QStyle>
#include <QTranslator>
#include <QWidget>

#include <cmath>

namespace brisqa::theme {

namespace {

QString hex(QRgb c)
{
    return QColor::fromRgba(c).name(QColor::HexRgb);
}

} // namespace

QString styleSheet()
{
    QString css = QStringLiteral(R"(
QPushButton[variant="raised"] {
  background: %1; color: white; border: none; border-radius: 4px; padding: 6px 16px;
  font-weight: 600;
}
QPushButton[variant="raised"]:disabled { background: %2; color: #EEEEEE; }
QPushButton[variant="raised"]:focus { border: 2px solid #FFB300; }
QPushButton[variant="success"] {
  background: %4; color: white; border: none; border-radius: 4px; padding: 6px 16px; font-weight: 600;
}
QPushButton[variant="success"]:disabled { background: %2; color: #EEEEEE; }
QPushButton[variant="success"]:focus { border: 2px solid #FFB300; }
QPushButton[variant="outlined"] {
  background: transparent; color: %3; border: 1px solid %3; border-radius: 4px; padding: 6px 16px;
}
QPushButton[variant="outlined"]:focus { border: 2px solid %3; }
QPushButton[variant="outlined"]:disabled { color: #999999; border-color: #BDBDBD; }
QPushButton[variant="grey"] {
  background: #9E9E9E; color: white; border: none; border-radius: 4px; padding: 6px 16px; font-weight: 600;
}
QPushButton[variant="grey"]:focus { border: 2px solid #616161; }
QPushButton[variant="text"] {
  background: transparent; color: %1; border: none; padding: 6px 8px; font-weight: 600;
}
QPushButton[variant="text"]:focus { text-decoration: underline; }
QFrame[variant="card"] { background: white; border-radius: 10px; }
QDialog[variant="route"] { background: white; border-radius: 6px; }
QLabel[variant="dialogTitle"] { font-size: 18pt; font-weight: 600; color: black; }
QLabel[variant="messageBar"] {
  background: #323232; color: white; padding: 14px 16px; border-radius: 4px; font-size: 11pt;
}
QHeaderView::section { background: %1; color: white; border: none; padding: 6px; font-weight: 600; }
QTableView[variant="plain"] { border: none; gridline-color: #E0E0E0; }
)");
    return css.arg(hex(primary), hex(disabled), hex(secondary), hex(success));
}

void apply(QApplication &app)
{
    applyPalette(app);
    applyStyleSheet(app);
}

void applyStyleSheet(QApplication &app)
{
    app.setStyleSheet(styleSheet());
}

void applyPalette(QApplication &app)
{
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
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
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
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor iconColorOver(const QColor &background)
{
    return relativeLuminance(background) > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

void setVariant(QWidget *w, const char *variant)
{
    w->setProperty("variant", QString::fromLatin1(variant));
    w->style()->unpolish(w);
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
