#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace brisqa {

struct AppContext;

// The registration of a supply. The "NOVO INSUMO" dialog closes as soon as it has started the
// request and hands the controller over with startDetachedFlow (routes/detached_flow.h); the
// outcome shows over whatever is on top when the answer comes.
class MaterialsController : public QObject
{
    Q_OBJECT
public:
    explicit MaterialsController(AppContext &context, QObject *parent = nullptr);

    // Sends the supply, then shows "Cadastro concluído com sucesso!" for a second or the
    // "Erro" dialog; true when the service registered it.
    QCoro::Task<bool> submit(QString name, qint64 availableQuantity, qint64 minimumQuantity);
    // Closes the top route.
    void close();

signals:
    // Listeners re-read the controller: before the request and once it has ended.
    void changed();

private:
    AppContext &m_context;
};

} // namespace brisqa
