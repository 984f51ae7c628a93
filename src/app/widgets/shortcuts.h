#pragma once

#include <QDialog>
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QTableWidget;

namespace brisqa {

class Navigator;

// One key of a screen: the key (with its modifiers), what the shortcut sheet says it does, and
// what it does.
struct Shortcut {
    QKeyCombination key;
    QString description;
    std::function<void()> action;
};

// The keys of one screen (a page or a dialog): the one table both installs the keys and fills
// the shortcut sheet, so the sheet shows exactly what the keys do.
//
// A key pressed anywhere inside the screen runs its action while the screen is the navigator's
// top route (or lies inside it), unless the control that has the focus uses that key itself:
// typing and editing keys in an editable text input, Space and Enter on a button (Enter presses
// any button in focus), the arrow keys, Space and Enter in a list or table. A key the screen does not take goes on to the
// screens around it. Keypad keys count as the main keys ("+" of the keypad is "+", its Enter is
// Enter); a symbol is the same with or without Shift. Alt as a key of its own runs when it is
// released with no other key pressed meanwhile. While a scanner is typing a code (a scan gate
// says so), no key of a screen runs, and Enter presses nothing.
class ShortcutTable : public QObject
{
    Q_OBJECT
public:
    // Installs `keys` on `screen` (replacing a table installed on it before).
    static ShortcutTable *install(QWidget *screen, QList<Shortcut> keys);
    // The table installed on this very widget (nullptr when none).
    static ShortcutTable *of(const QWidget *screen);

    QWidget *screen() const;
    const QList<Shortcut> &keys() const { return m_keys; }
    void setKeys(QList<Shortcut> keys) { m_keys = std::move(keys); }
    // The keys as the sheet lists them: "<key text>\t<description>", in the table's order.
    QStringList sheetRows() const;
    // What the sheet of `screen` lists: its own keys, then those of the screens around it that
    // it does not take itself (the home page's keys under the screen in its body).
    static QStringList sheetRowsFor(const QWidget *screen);

    // The entry of a key on this screen (nullptr when the key is not one of its keys).
    const Shortcut *find(QKeyCombination key) const;

    // Whether the press of this key, on this receiver, was just taken as a shortcut (or held
    // back as part of a scanned code): the release of the same key then belongs to no one.
    static bool pressTaken(const QKeyEvent *release);

    // A scan gate answers whether a key event comes while a scanner is typing a code. The gate
    // lives as long as `owner`.
    static void addScanGate(QObject *owner, std::function<bool(const QKeyEvent *)> reading);

    // How a key reads on the sheet and on a key label ("F2", "Enter", "↑", "+", "Esc").
    static QString keyText(QKeyCombination key);
    // The same key whatever the keypad: keypad modifier dropped, keypad Enter as Enter.
    static QKeyCombination normalized(QKeyCombination key);

private:
    explicit ShortcutTable(QWidget *screen);

    QList<Shortcut> m_keys;
};

// The shortcut sheet: the keys of one screen, as its tables list them, in a two-column table
// ("Tecla", "Ação") with a "Fechar" button. A tap outside, Escape and Enter close it.
class ShortcutSheet : public QDialog
{
    Q_OBJECT
public:
    // `rows` as ShortcutTable::sheetRowsFor gives them.
    explicit ShortcutSheet(const QStringList &rows, QWidget *parent = nullptr);
    static ShortcutSheet *open(Navigator *nav, const QWidget *screen);

    QTableWidget *table() const { return m_table; }
    // What the sheet lists: "<key text>\t<description>" per line.
    QStringList rows() const;

private:
    QTableWidget *m_table;
};

// Whether typing goes into this widget: an editable text input (line, text, spin box, or an
// editable combo box).
bool isEditableTextInput(const QObject *w);

// The entry that opens the shortcut sheet of `screen` (of the screen inside it that has the
// keyboard focus, when one does).
Shortcut sheetShortcut(QWidget *screen, QKeyCombination key = QKeyCombination(Qt::Key_F1));

} // namespace brisqa
