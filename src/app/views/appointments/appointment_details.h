#pragma once

#include "models/appoitment_model.h"
#include "models/professional.h"
#include "models/service.h"

#include <QDialog>
#include <QList>

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brisqa {

struct AppContext;

// "Detalhes do Compromisso": one appointment with its customer, status, professional, service
// and times, and the actions its status allows (history, new sale, reopen, edit, confirm,
// cancel). It loads the appointment and the professionals each time it opens.
class AppointmentDetails : public QDialog
{
    Q_OBJECT
public:
    AppointmentDetails(AppContext &context, qint64 appointmentId, QWidget *parent = nullptr);

    const std::optional<AppoitmentModel> &appointment() const { return m_appointment; }
    // The value shown beside a label ("" when there is no such label yet).
    QString valueOf(const QString &label) const;
    // The action buttons shown, in order.
    QList<QPushButton *> actions() const { return m_actions; }
    QPushButton *action(const QString &text) const;

    // The actions.
    void showHistory();
    void newSale();
    void changeStatus(const QString &status);
    void edit();
    void askCancel();

signals:
    void loaded();
    void serviceNameShown();

private:
    QCoro::Task<> load();
    QCoro::Task<> loadServiceName(QLabel *target);
    void build();
    void fail();
    QLabel *addPair(const QString &label, QWidget *value);
    QLabel *addPair(const QString &label, const QString &value);

    AppContext &m_context;
    qint64 m_id;
    std::optional<AppoitmentModel> m_appointment;
    QList<Professional> m_professionals;
    QList<Service> m_services;
    QWidget *m_progress;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_pairs = nullptr;
    QList<QPushButton *> m_actions;
    QList<QPair<QString, QLabel *>> m_values;
};

} // namespace brisqa
