/*
 * Takes product codes from the barcode listener or from a typing dialog, hands their number to the
 * lookup and shows them for a while in place of the button. Scans enter through codeScanned, which
 * drops them while the area is off screen; takeCode has no such check. The optional shown code
 * decides which of the button and the label is visible.
 */
#include "views/sales/code_area.h"

#include "shell/theme.h"
#include "views/sales/barcode_listener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace brisqa {

CodeArea::CodeArea(std::function<void(qint64)> lookUp, std::function<void(CodeArea *)> openCodeDialog, QWidget *parent)
    : QWidget(parent), m_lookUp(std::move(lookUp)), m_openCodeDialog(std::move(openCodeDialog)),
      m_listener(new BarcodeListener(this))
{
    setObjectName(QStringLiteral("visible-detector-key"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(QStringLiteral("INSERIR CÓDIGO"), this);
    m_button->setObjectName(QStringLiteral("insertCode"));
    m_button->setAutoDefault(false);
    theme::setVariant(m_button, "text");
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("shownCode"));
    QFont f = m_label->font();
    f.setBold(true);
    m_label->setFont(f);
    m_label->hide();
    layout->addWidget(m_button);
    layout->addWidget(m_label);
    connect(m_button, &QPushButton::clicked, this, &CodeArea::askForCode);
    connect(m_listener, &BarcodeListener::codeRead, this, &CodeArea::codeScanned);
}

void CodeArea::askForCode()
{
    if (m_openCodeDialog)
        m_openCodeDialog(this);
}

QString CodeArea::text() const
{
    return m_shownCode ? m_label->text() : m_button->text();
}

bool CodeArea::isOnScreen() const
{
    if (!isVisible() || window()->isMinimized())
        return false;
    // Clip the area by every ancestor up to the window.
    QRect r = rect();
    const QWidget *w = this;
    while (!w->isWindow()) {
        // Moves the rectangle into the parent's coordinates first, so that it can be cut by the
        // parent's own area.
        r.translate(w->pos());
        w = w->parentWidget();
        r &= w->rect();
        if (r.isEmpty())
            return false;
    }
    return true;
}

void CodeArea::codeScanned(const QString &code)
{
    if (isOnScreen())
        takeCode(code);
}

std::optional<qint64> CodeArea::readCode(const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    // Checked digit by digit because toLongLong alone would also accept a sign or surrounding
    // spaces.
    for (QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = code.toLongLong(&ok);
    // Digits alone can still fail: a number above 9223372036854775807 does not fit and gives
    // nullopt.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

void CodeArea::takeCode(const QString &code)
{
    const std::optional<qint64> number = readCode(code);
    if (!number)
        return;
    // The lookup goes out first, so that its request does not wait behind the redraw.
    if (m_lookUp)
        m_lookUp(*number);
    // Shows the code as it was read: "007" stays "007" on screen while the lookup receives 7.
    showCode(code);
    // Every code has its own timer: an earlier one may clear a later code.
    QTimer::singleShot(shownForMs, this, [this] { showCode(std::nullopt); });
}

void CodeArea::showCode(const std::optional<QString> &code)
{
    m_shownCode = code;
    if (code)
        m_label->setText(QStringLiteral("CÓDIGO: ") + *code);
    m_label->setVisible(bool(code));
    m_button->setVisible(!code);
}

} // namespace brisqa
