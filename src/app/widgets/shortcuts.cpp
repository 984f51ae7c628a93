/*
 * Runs per-screen keyboard shortcuts from one application-wide event filter and lists them in a
 * dialog. A key press first passes the scan gates, then the Enter-on-a-button rule, and then
 * climbs from the focused widget through its parents to the first table with an entry for it.
 * Tables hang on their screens through a dynamic property, and keys are compared in normalized
 * form throughout. The key of the last taken press is kept in a shared variable, so that code
 * hearing the release can ask pressTaken() about it. The dialog's rows come from the same climb,
 * so it shows the entries the lookup would find.
 */
#include "widgets/shortcuts.h"

#include "routes/navigator.h"
#include "widgets/dialog_frame.h"
#include "widgets/tap_frame.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace brisqa {

namespace {

// Name of the dynamic property in which install() leaves the table on its screen and of() looks it
// up.
const char *tableProperty = "brisqa_shortcuts";

// A listener that can claim key presses while it reads a scanned code; it counts only as long as
// its owner exists.
struct ScanGate {
    QPointer<QObject> owner;
    std::function<bool(const QKeyEvent *)> reading;
};

QList<ScanGate> &scanGates()
{
    static QList<ScanGate> gates;
    return gates;
}

bool scanning(const QKeyEvent *e)
{
    QList<ScanGate> &gates = scanGates();
    // Dead owners are dropped before any callback runs, since a callback may use the owner it was
    // registered for.
    gates.removeIf([](const ScanGate &g) { return !g.owner; });
    return std::any_of(gates.cbegin(), gates.cend(), [e](const ScanGate &g) { return g.reading(e); });
}

// The key whose press was taken last (none after a press that was not taken).
std::optional<Qt::Key> s_taken;

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isMoveKey(int key)
{
    switch (key) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Whether the control that has the focus does something with this key itself.
bool focusUsesKey(const QWidget *w, const QKeyEvent *e)
{
    const int key = e->key();
    if (isEditableTextInput(w)) {
        // A plain "5" belongs to the field, while Ctrl+P does not. Enter's text is a control
        // character, so Enter in a text field is still free for the screen's table.
        const bool typed = !e->text().isEmpty() && e->text().at(0).isPrint()
            && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        return typed || isMoveKey(key) || key == Qt::Key_Delete || key == Qt::Key_Backspace;
    }
    if (auto *tap = qobject_cast<const TapFrame *>(w); tap && tap->keyboardTap())
        return isEnter(key) || key == Qt::Key_Space;
    // Must come before the general button test, which claims Space alone. A push button that is
    // neither default nor auto-default leaves Enter unclaimed here, and the dispatcher then clicks
    // it.
    if (auto *button = qobject_cast<const QPushButton *>(w))
        return key == Qt::Key_Space || (isEnter(key) && (button->autoDefault() || button->isDefault()));
    if (qobject_cast<const QAbstractButton *>(w))
        return key == Qt::Key_Space;
    if (qobject_cast<const QAbstractItemView *>(w))
        return isMoveKey(key) || isEnter(key) || key == Qt::Key_Space;
    if (qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QTabBar *>(w))
        return isMoveKey(key);
    return false;
}

// Whether the screen is the top route of its window's navigator, or lies inside it.
bool onTop(const QWidget *screen)
{
    const Navigator *nav = Navigator::of(screen);
    if (!nav)
        return screen->isVisible();
    // A screen covered by another route must not react, even though the parent climb in run() can
    // still reach its table.
    const QWidget *top = nav->top();
    return top && (top == screen || top->isAncestorOf(screen));
}

// Hears every key pressed in the application and hands it to the table of the screen it was
// pressed in.
class KeyDispatcher : public QObject
{
public:
    explicit KeyDispatcher(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key reaches the application's filters for its window and for the widget (and again
        // for each parent it propagates to): take only the widget's first delivery.
        const bool press = event->type() == QEvent::KeyPress;
        // isWidgetType() leaves out the delivery to the window object, and spontaneous() the key
        // events that the program sends itself.
        if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWidgetType() || !event->spontaneous())
            return false;
        auto *e = static_cast<QKeyEvent *>(event);
        auto *w = static_cast<QWidget *>(watched);
        if (!press) {
            // Alt alone: released with no other key pressed since it went down.
            if (e->key() == Qt::Key_Alt && m_altAlone && !e->isAutoRepeat()) {
                m_altAlone = false;
                // The combination is built by hand without modifiers, so it matches an entry for
                // plain Alt whatever modifiers the event carries.
                return run(w, e, QKeyCombination(Qt::Key_Alt));
            }
            return false;
        }
        // Any other key pressed while Alt is down clears the flag, so Alt+F followed by the
        // release of Alt runs nothing.
        m_altAlone = e->key() == Qt::Key_Alt;
        // Forgotten at the start of each press, before any return below, so that pressTaken()
        // speaks of the latest press only.
        s_taken.reset();
        if (m_altAlone)
            return false;
        // Asked before buttons and tables, so that the characters of a code run no shortcuts.
        // s_taken stays empty here, so pressTaken() is false for the release of these keys.
        if (scanning(e)) {
            // The scanner's Enter ends its code (its release still reaches the listener): it
            // presses no button.
            return isEnter(e->key()) && !isEditableTextInput(w);
        }
        // Enter presses the push or tool button in focus, as Space does (a check box leaves it
        // to its dialog's main button).
        auto *button = qobject_cast<QAbstractButton *>(w);
        if (button && (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w)) && isEnter(e->key())
            && !focusUsesKey(w, e)) {
            // Set before click(), because a slot that runs its own event loop may let the release
            // arrive before click() returns.
            s_taken = Qt::Key(e->key());
            // On a disabled button Enter is still consumed, so it does not fall through to a
            // shortcut of the screen.
            if (button->isEnabled())
                button->click();
            return true;
        }
        return run(w, e, ShortcutTable::normalized(e->keyCombination()));
    }

private:
    // Runs the entry of `key` of the innermost screen around `w` that has one.
    static bool run(QWidget *w, const QKeyEvent *e, QKeyCombination key)
    {
        // parentWidget() also leads from a dialog to the window it belongs to, so outer tables are
        // reached across windows.
        for (QWidget *p = w; p; p = p->parentWidget()) {
            const ShortcutTable *table = ShortcutTable::of(p);
            const Shortcut *entry = table ? table->find(key) : nullptr;
            if (!entry)
                continue;
            // The innermost entry decides alone: if its screen is covered or the focus needs the
            // key, no outer table is tried and the key goes on to the widget.
            if (!onTop(p) || focusUsesKey(w, e))
                return false;
            s_taken = Qt::Key(e->key());
            // The action may change the table it came from.
            const std::function<void()> action = entry->action;
            // An entry without an action still takes the key, which hides the same key of an outer
            // screen.
            if (action)
                action();
            return true;
        }
        return false;
    }

    bool m_altAlone = false;
};

// Keeps one dispatcher per application object; the QPointer turns null when that object deletes
// it, and the next install() makes a new one.
void ensureDispatcher()
{
    static QPointer<KeyDispatcher> dispatcher;
    if (!dispatcher)
        dispatcher = new KeyDispatcher(qApp);
}

} // namespace

// A combo box counts only when it is editable, and read-only fields do not count; a null pointer
// gives false because each cast fails.
bool isEditableTextInput(const QObject *w)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return !edit->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    if (auto *edit = qobject_cast<const QTextEdit *>(w))
        return !edit->isReadOnly();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(w))
        return !edit->isReadOnly();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    return false;
}

// Being a child of the screen, the table is deleted with it; screen() relies on the parent being a
// widget.
ShortcutTable::ShortcutTable(QWidget *screen) : QObject(screen)
{
    setObjectName(QStringLiteral("shortcuts"));
}

// A second call for the same screen passes the new keys to the table already there instead of
// adding another, so pointers to the table stay good.
ShortcutTable *ShortcutTable::install(QWidget *screen, QList<Shortcut> keys)
{
    ensureDispatcher();
    ShortcutTable *table = of(screen);
    if (!table) {
        table = new ShortcutTable(screen);
        screen->setProperty(tableProperty, QVariant::fromValue<QObject *>(table));
    }
    table->setKeys(std::move(keys));
    return table;
}

// Null for a null screen and for one without a table, as an unset property converts to a null
// object.
ShortcutTable *ShortcutTable::of(const QWidget *screen)
{
    return screen ? qobject_cast<ShortcutTable *>(screen->property(tableProperty).value<QObject *>()) : nullptr;
}

QWidget *ShortcutTable::screen() const
{
    return static_cast<QWidget *>(parent());
}

// Both sides are normalized, so an entry for Return also answers the keypad's Enter. With
// duplicates the first entry wins. The result points into m_keys, which is why run() copies the
// action before calling it.
const Shortcut *ShortcutTable::find(QKeyCombination key) const
{
    const QKeyCombination wanted = normalized(key);
    for (const Shortcut &s : m_keys)
        if (normalized(s.key) == wanted)
            return &s;
    return nullptr;
}

// Each row is the key text, a tab and the description, the form that ShortcutSheet splits again.
QStringList ShortcutTable::sheetRows() const
{
    QStringList rows;
    for (const Shortcut &s : m_keys)
        rows << keyText(s.key) + QLatin1Char('\t') + s.description;
    return rows;
}

// Climbs like run(), innermost screen first, and skips keys already listed. If a dialog and the
// screen around it both have Esc, only the dialog's description appears.
QStringList ShortcutTable::sheetRowsFor(const QWidget *screen)
{
    QStringList rows;
    QList<QKeyCombination> listed;
    for (const QWidget *w = screen; w; w = w->parentWidget()) {
        const ShortcutTable *table = of(w);
        if (!table)
            continue;
        for (const Shortcut &s : table->m_keys) {
            const QKeyCombination key = normalized(s.key);
            if (listed.contains(key))
                continue;
            listed << key;
            rows << keyText(key) + QLatin1Char('\t') + s.description;
        }
    }
    return rows;
}

// Compares the raw key, as s_taken holds it unnormalized: a taken keypad Enter matches its own
// release, not that of Return.
bool ShortcutTable::pressTaken(const QKeyEvent *release)
{
    return s_taken && *s_taken == release->key();
}

// A gate has no removal call and lasts until its owner is destroyed. The callback must be
// callable, and it is not asked for a press that an earlier gate has claimed.
void ShortcutTable::addScanGate(QObject *owner, std::function<bool(const QKeyEvent *)> reading)
{
    scanGates().append({owner, std::move(reading)});
}

QKeyCombination ShortcutTable::normalized(QKeyCombination key)
{
    Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    // The range below runs from "!" to "~" without the letters, so digits count as symbols too.
    // Ctrl+Shift+"+" becomes Ctrl+"+", while Shift+A, Shift+Space and Shift+F5 keep their Shift.
    const Qt::Key k = key.key() == Qt::Key_Enter ? Qt::Key_Return : key.key();
    // A symbol is the same key whether Shift made it ("+" is Shift and "=" on many layouts).
    const bool symbol = k > Qt::Key_Space && k <= Qt::Key_AsciiTilde && !(k >= Qt::Key_A && k <= Qt::Key_Z);
    if (symbol)
        modifiers &= ~Qt::ShiftModifier;
    return QKeyCombination(modifiers, k);
}

QString ShortcutTable::keyText(QKeyCombination key)
{
    const QKeyCombination k = normalized(key);
    QString prefix;
    if (k.keyboardModifiers() & Qt::ControlModifier)
        prefix += QStringLiteral("Ctrl+");
    if (k.keyboardModifiers() & Qt::AltModifier)
        prefix += QStringLiteral("Alt+");
    if (k.keyboardModifiers() & Qt::ShiftModifier)
        prefix += QStringLiteral("Shift+");
    switch (k.key()) {
    case Qt::Key_Return: return prefix + QStringLiteral("Enter");
    case Qt::Key_Escape: return prefix + QStringLiteral("Esc");
    case Qt::Key_Delete: return prefix + QStringLiteral("Delete");
    case Qt::Key_Up: return prefix + QStringLiteral("↑");
    case Qt::Key_Down: return prefix + QStringLiteral("↓");
    case Qt::Key_Left: return prefix + QStringLiteral("←");
    case Qt::Key_Right: return prefix + QStringLiteral("→");
    case Qt::Key_Minus: return prefix + QStringLiteral("−");
    // Returned without the prefix, which would give "Alt+Alt" if the Alt modifier were set as
    // well.
    case Qt::Key_Alt: return QStringLiteral("Alt");
    default: return prefix + QKeySequence(k.key()).toString(QKeySequence::PortableText);
    }
}

Shortcut sheetShortcut(QWidget *screen, QKeyCombination key)
{
    return {key, QStringLiteral("Atalhos do teclado desta tela"), [guard = QPointer<QWidget>(screen)] {
                // The keys where the keyboard is: the screen in the focus and those around it.
                QWidget *focus = QApplication::focusWidget();
                // Starting at the focused widget brings in tables nested inside the screen. With
                // no focus, or a focus outside the screen, the climb starts at the screen itself.
                const QWidget *from = guard && guard->isAncestorOf(focus) ? focus : guard.data();
                if (Navigator *nav = Navigator::of(guard))
                    ShortcutSheet::open(nav, from);
            }};
}

ShortcutSheet::ShortcutSheet(const QStringList &rows, QWidget *parent) : QDialog(parent)
{
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("Atalhos do teclado"), 460, 12);
    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("keys"));
    m_table->setAccessibleName(QStringLiteral("Atalhos do teclado"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Tecla"), QStringLiteral("Ação")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (const QString &line : rows) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        auto *keyItem = new QTableWidgetItem(line.section(QLatin1Char('\t'), 0, 0));
        QFont bold = keyItem->font();
        bold.setBold(true);
        keyItem->setFont(bold);
        m_table->setItem(row, 0, keyItem);
        // Takes everything after the first tab, so a description that has tabs of its own is kept
        // whole.
        m_table->setItem(row, 1, new QTableWidgetItem(line.section(QLatin1Char('\t'), 1)));
    }
    // High enough for all rows up to 480, beyond which the table scrolls. With a header and rows
    // of 30 each, 10 rows give 30 + 300 + 4 = 334, and 20 rows would give 634 and are capped.
    m_table->setMinimumHeight(qMin(480, m_table->horizontalHeader()->sizeHint().height()
                                            + m_table->rowCount() * m_table->verticalHeader()->defaultSectionSize() + 4));
    layout->addWidget(m_table, 1);
    const DialogButtonRow buttons = dialogButtonRow(this, {{QStringLiteral("Fechar"), QStringLiteral("close"), "text", true}});
    connect(buttons.buttons[0], &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons.layout);
    // Focus given to the dialog lands on the close button instead of the table.
    setFocusProxy(buttons.buttons[0]);
}

// The rows are text gathered at this moment, so later changes to the tables do not show in an open
// sheet. nav must not be null.
ShortcutSheet *ShortcutSheet::open(Navigator *nav, const QWidget *screen)
{
    auto *sheet = new ShortcutSheet(ShortcutTable::sheetRowsFor(screen), nav->window());
    nav->push(sheet, Navigator::Outside::Closes);
    return sheet;
}

// Rebuilds the lines the constructor was given; it relies on both cells of each row having been
// set there.
QStringList ShortcutSheet::rows() const
{
    QStringList out;
    for (int r = 0; r < m_table->rowCount(); ++r)
        out << m_table->item(r, 0)->text() + QLatin1Char('\t') + m_table->item(r, 1)->text();
    return out;
}

} // namespace brisqa
