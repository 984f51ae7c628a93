#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace brisqa {

struct AppContext;
struct Sale;

// "CANCELAR VENDA": the reason for cancelling a sale. "CONFIRMAR" (or Enter in the field)
// hands a non-empty reason to the callback and leaves what follows to it; an empty one is
// refused under the field. "CANCELAR" closes the dialog.
class CancelSaleModal : public QDialog
{
    Q_OBJECT
public:
    explicit CancelSaleModal(std::function<void(const QString &reason)> onConfirmed, QWidget *parent = nullptr);

    // The cancellation of a listed sale: once a reason is confirmed, `confirmed` runs (the list
    // marks or reloads its row), every dialog closes down to the first screen and a new sales
    // controller cancels the sale, carrying on after the dialogs have gone.
    static CancelSaleModal *openFor(AppContext &context, const Sale &sale, std::function<void()> confirmed = {});

    QPlainTextEdit *reasonField() const { return m_reason; }
    // The line under the field; empty while no error is shown.
    QString errorText() const;

    void confirm();

    // Why a reason cannot be confirmed; "" when it can. Blanks alone are no reason.
    static QString refusal(const QString &reason);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QString &)> m_onConfirmed;
    QPlainTextEdit *m_reason;
    QLabel *m_error;
};

} // namespace brisqa
