#pragma once

#include "models/categorie.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QPlainTextEdit;

namespace brisqa {

struct AppContext;
class MoneyField;

// "NOVO LANÇAMENTO": an expense of the open cashier, with its amount, category and
// description. The categories are loaded when it opens (a failed load leaves the list empty).
// "Confirmar" posts it through an entries controller (category 0 when none is chosen) and
// closes the dialog; an empty or unreadable amount does nothing. "Fechar" closes it.
class CostModal : public QDialog
{
    Q_OBJECT
public:
    explicit CostModal(AppContext &context, QWidget *parent = nullptr);

    static CostModal *open(AppContext &context);

    MoneyField *amountField() const { return m_amount; }
    QComboBox *categoryChoice() const { return m_category; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    const QList<Categorie> &categories() const { return m_categories; }

    void setCategories(QList<Categorie> categories);
    void confirm();

    // A category's name as the drop-down shows it: its first 38 characters and "..." when longer.
    static QString shownName(const QString &name);

signals:
    void categoriesLoaded();

private:
    AppContext &m_context;
    QList<Categorie> m_categories;
    MoneyField *m_amount;
    QComboBox *m_category;
    QPlainTextEdit *m_description;
    bool m_sent = false;
};

} // namespace brisqa
