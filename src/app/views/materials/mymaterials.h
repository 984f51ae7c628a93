#pragma once

#include "models/mymaterial.h"
#include "models/name_index.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace brisqa {

struct AppContext;
class MymaterialsListView;

// "INSUMOS": the company's supplies with their stock and alert level, filtered by name as the
// user types, with the registration of a new supply and the stock adjustments. It loads when
// it opens, one second after an adjustment or a registration, and whenever the registration
// dialog closes. A failed load keeps what is shown.
class Mymaterials : public QWidget
{
    Q_OBJECT
public:
    explicit Mymaterials(AppContext &context, QWidget *parent = nullptr);

    const QList<Mymaterial> &allMaterials() const { return m_all; }
    const QList<Mymaterial> &filteredMaterials() const { return m_filtered; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *newButton() const { return m_new; }
    MymaterialsListView *list() const { return m_list; }

    // Only the answer to the latest request is shown: an older one that comes late is dropped.
    void fetchProducts();
    void filterProducts(const QString &text);
    // Loads again one second later.
    void refreshTable();
    // What "NOVO INSUMO" does.
    void openNewMaterial();

signals:
    void materialsLoaded();

private:
    AppContext &m_context;
    QList<Mymaterial> m_all;
    QList<Mymaterial> m_filtered;
    NameIndex m_names;
    quint64 m_request = 0;
    QLineEdit *m_search;
    QPushButton *m_new;
    MymaterialsListView *m_list;
};

} // namespace brisqa
