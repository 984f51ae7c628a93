#pragma once

#include "models/professional.h"

#include <QDialog>
#include <QList>

#include <functional>

namespace brisqa {

struct AppContext;
class FlowLayout;

// The professional picker: the company's users as photo tiles. A tap hands the user's id,
// name and avatar address ("" when absent) to the callback and closes the picker.
class ModalProfessional : public QDialog
{
    Q_OBJECT
public:
    using Callback = std::function<void(qint64 id, const QString &name, const QString &avatar)>;

    ModalProfessional(AppContext &context, Callback onChosen, QWidget *parent = nullptr);

    static ModalProfessional *open(AppContext &context, Callback onChosen);

    const QList<Professional> &allprofessional() const { return m_all; }
    QList<QWidget *> tiles() const;

    void fetchProfissionals();

signals:
    void loaded();

private:
    void buildTiles();

    AppContext &m_context;
    Callback m_onChosen;
    QList<Professional> m_all;
    QWidget *m_tilesHost;
    FlowLayout *m_flow;
};

} // namespace brisqa
