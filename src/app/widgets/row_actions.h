#pragma once

#include <QIcon>
#include <QList>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace brisqa {

// The action icons of a table's rows (show, cancel, e-mail, ...), painted in one column instead
// of a row of buttons per cell: a page of rows then costs a paint, not a dozen widgets.
//
// The model tells which actions a row offers through ActionsRole on the column's cells (their
// names, in the order drawn). A click on an icon triggers its action; from the keyboard, Enter
// or Space on any cell of a row triggers the row's only action or pops up a menu of its actions.
// Hovering an icon shows its text as a tool tip, and the cell's accessible text names them.
// An action given a button width is drawn as an outlined button with its text instead of an
// icon; a cell with such buttons lines them up at its right edge.
class RowActionsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int ActionsRole = Qt::UserRole + 40;

    struct Action {
        QString name;
        QIcon icon;
        QString text;
        int buttonWidth = 0; // > 0: a text button of that width
    };

    // Paints the actions column `column` of `view`.
    RowActionsDelegate(QList<Action> actions, QAbstractItemView *view, int column);

    // The names a cell offers, and where each icon lies in the view's viewport (empty when not
    // offered or not shown).
    QStringList actionsAt(const QModelIndex &index) const;
    QRect actionRect(const QModelIndex &index, const QString &name) const;
    // The text of an action, "" for an unknown one.
    QString textOf(const QString &name) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static constexpr int kIcon = 30;
    static constexpr int kGap = 2;
    static constexpr int kButtonHeight = 38;
    static constexpr int kButtonMargin = 8;

signals:
    // `index` is the actions cell (of the view's model) of the row acted on.
    void triggered(const QModelIndex &index, const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const Action *find(const QString &name) const;
    QList<QPair<QString, QRect>> slotsIn(const QRect &cell, const QModelIndex &index) const;
    void offerFromKeyboard(const QModelIndex &index);

    QList<Action> m_actions;
    QAbstractItemView *m_view;
    int m_column;
};

} // namespace brisqa
