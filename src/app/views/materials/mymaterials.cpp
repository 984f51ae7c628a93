/*
 * Shows the supplies in a searchable list and reloads them from the API after changes.
 * fetchProducts() fills m_all, the filtered copy and the name index together; filterProducts()
 * then picks entries out of m_all through that index and hands them to the list view. Adjustments
 * and registrations come back through refreshTable() or the dialog's finished signal, and both
 * lead to another fetch.
 */
#include "views/materials/mymaterials.h"

#include "routes/async_apply.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "views/materials/mymaterials_list_view.h"
#include "views/materials/new_materials.h"
#include "widgets/page_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace brisqa {

namespace {
constexpr int kRefreshDelayMs = 1000;
} // namespace

Mymaterials::Mymaterials(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("mymaterials"));
    m_search = brisqa::searchField(this, 500, 45);
    connect(m_search, &QLineEdit::textChanged, this, &Mymaterials::filterProducts);
    m_new = outlinedButton(QStringLiteral("NOVO INSUMO"), 140, 40, this);
    m_new->setObjectName(QStringLiteral("newMaterial"));
    connect(m_new, &QPushButton::clicked, this, &Mymaterials::openNewMaterial);
    // The list view hands this callback on to the dialogs it opens, so it is guarded: once this
    // page is destroyed the pointer is null and the call does nothing.
    m_list = new MymaterialsListView(context, [guard = QPointer<Mymaterials>(this)] {
        if (guard)
            guard->refreshTable();
    }, this);
    listScreenLayout(this, QStringLiteral("INSUMOS"), {m_search, m_new}, m_list);

    fetchProducts();
}

void Mymaterials::fetchProducts()
{
    const quint64 request = ++m_request;
    applyWhenLoaded<QList<Mymaterial>>(this, m_context.api.getMymaterials(), [this, request](QList<Mymaterial> all) {
        // Two quick loads take the numbers 1 and 2. If answer 1 comes last, 1 differs from
        // m_request and the lists stay as answer 2 left them.
        if (request != m_request)
            return;
        m_all = std::move(all);
        m_filtered = m_all;
        // The index has to be rebuilt whenever m_all changes, because filterProducts() uses the
        // positions it returns to read m_all.
        m_names = NameIndex::of(m_all);
        m_list->setMaterials(m_filtered);
        emit materialsLoaded();
    }, "Error fetching materials");
}

void Mymaterials::filterProducts(const QString &text)
{
    m_filtered.clear();
    for (qsizetype i : m_names.matching(text))
        m_filtered.append(m_all.at(i));
    m_list->setMaterials(m_filtered);
}

void Mymaterials::refreshTable()
{
    QTimer::singleShot(kRefreshDelayMs, this, &Mymaterials::fetchProducts);
}

void Mymaterials::openNewMaterial()
{
    if (!m_context.navigator)
        return;
    NewMaterials *dialog = NewMaterials::open(m_context, [guard = QPointer<Mymaterials>(this)] {
        if (guard)
            guard->refreshTable();
    });
    connect(dialog, &QDialog::finished, this, &Mymaterials::fetchProducts);
}

} // namespace brisqa
