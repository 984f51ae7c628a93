#pragma once

#include "controllers/adjust_controller.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brisqa {

struct AppContext;

// "Novo Ajuste": an entry or an exit of a whole quantity of a product or a supply, with its
// reason. "SALVAR" sends the adjustment without waiting for the answer; one second later it
// closes the top route and runs the completion operation.
class Fit : public QDialog
{
    Q_OBJECT
public:
    using Direction = AdjustController::Direction;

    Fit(AppContext &context, qint64 itemId, std::function<void()> onDone, QWidget *parent = nullptr);

    // Opens the dialog over the current route.
    static Fit *open(AppContext &context, qint64 itemId, std::function<void()> onDone);

    // The table cell of a list's "AJUSTE" button (`size`, aligned right): it opens the dialog.
    static QWidget *adjustCell(const QSize &size, std::function<void()> open);

    // The texts shown under the fields ("" when a field is fine).
    static QString quantityError(const QString &quantity);
    static QString reasonError(const QString &reason);
    // The quantity as a whole number; nothing for "2,5", "2.0" or anything else.
    static std::optional<qint64> wholeQuantity(const QString &quantity);

    qint64 itemId() const { return m_itemId; }
    Direction direction() const { return m_direction; }
    void setDirection(Direction direction);
    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *reasonField() const { return m_reason; }
    QPushButton *entryButton() const { return m_entry; }
    QPushButton *exitButton() const { return m_exit; }
    QPushButton *saveButton() const { return m_save; }
    QString quantityErrorShown() const;
    QString reasonErrorShown() const;

    void save();

private:
    AppContext &m_context;
    qint64 m_itemId;
    std::function<void()> m_onDone;
    Direction m_direction = Direction::Entry;
    QLineEdit *m_quantity;
    QLineEdit *m_reason;
    QLabel *m_quantityError;
    QLabel *m_reasonError;
    QPushButton *m_entry;
    QPushButton *m_exit;
    QPushButton *m_save;
    bool m_sent = false;
};

} // namespace brisqa
