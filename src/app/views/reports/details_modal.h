#pragma once

#include "models/payment.h"

#include <QDialog>
#include <QJsonArray>
#include <QList>

class QTableWidget;

namespace brisqa {

struct AppContext;

// "Métodos de Pagamentos": a professional's sales of the period by payment method. The amounts
// come with the report's line, one per method of the company in the company's order after the
// line's first element; the names come from the company's methods, loaded on every opening.
class DetailsModal : public QDialog
{
    Q_OBJECT
public:
    DetailsModal(AppContext &context, QJsonArray payments, QString professionalName, QWidget *parent = nullptr);

    static DetailsModal *open(AppContext &context, QJsonArray payments, QString professionalName);

    // Loads the company's payment methods and redraws; a failure leaves the names empty.
    void fetchPaymentMethods();
    QTableWidget *table() const { return m_table; }
    const QList<Payment> &methods() const { return m_methods; }

signals:
    void methodsLoaded();

private:
    void redraw();

    AppContext &m_context;
    QJsonArray m_payments;
    QList<Payment> m_methods;
    QTableWidget *m_table;
};

} // namespace brisqa
