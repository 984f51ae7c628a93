#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QPair>

class QLabel;
class QTableWidget;

namespace brisqa {

struct AppContext;

// "Detalhes do Cliente": a customer's registration data and the last sales made to them in
// this unit, each of which opens in the sale detail. The details load once, when the dialog
// opens; until they come (or when they do not) the values are empty, " - " for the e-mail and
// the phone, "-" for the address, and the table has no rows.
class CustomerInfo : public QDialog
{
    Q_OBJECT
public:
    CustomerInfo(AppContext &context, qint64 customerId, QWidget *parent = nullptr);

    static CustomerInfo *open(AppContext &context, qint64 customerId);

    const QJsonObject &details() const { return m_details; }
    // The value shown under a label ("Nome Completo:", "E-mail", ...); nullptr for another text.
    QLabel *valueOf(const QString &label) const;
    QTableWidget *salesTable() const { return m_sales; }

    // Asks for the sale of a row and opens its detail when it comes; nothing opens when the
    // request fails.
    void openSale(qint64 saleId);

    // The texts of the details, as the dialog shows them.
    static QString emailText(const QJsonObject &details);
    static QString phoneText(const QJsonObject &details);
    static QString birthdateText(const QJsonObject &details);
    static QString addressText(const QJsonObject &details);
    static QString saleTotalText(const QJsonValue &total);

signals:
    void detailsLoaded();
    void saleOpened();

private:
    void show(QJsonObject details);

    AppContext &m_context;
    QJsonObject m_details;
    QList<QPair<QString, QLabel *>> m_values;
    QTableWidget *m_sales;
};

} // namespace brisqa
