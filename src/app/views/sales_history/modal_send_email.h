#pragma once

#include "views/sales/value_entry_dialog.h"

#include <QList>

namespace brisqa {

struct AppContext;
class SalesController;

// "NFE VIA EMAIL": the address to send a sale's NFC-e to, with one button per configured
// e-mail domain that appends its domain to the field. Confirming hands the address to the
// dialog's sales controller, which carries on after the dialog has closed; no check is made on
// the address beyond its not being empty.
class EmailSendModal : public ValueEntryDialog
{
    Q_OBJECT
public:
    EmailSendModal(AppContext &context, qint64 saleId, QWidget *parent = nullptr);

    static EmailSendModal *open(AppContext &context, qint64 saleId);

    qint64 saleId() const { return m_saleId; }
    const QList<QPushButton *> &domainButtons() const { return m_domains; }

protected:
    void deliver(const QString &email) override;

private:
    AppContext &m_context;
    qint64 m_saleId;
    SalesController *m_controller;
    QList<QPushButton *> m_domains;
};

} // namespace brisqa
