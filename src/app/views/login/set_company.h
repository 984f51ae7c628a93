#pragma once

#include "models/company.h"

#include <QDialog>
#include <QList>

namespace brisqa {

struct AppContext;
class ApplicationController;

// "SELECIONE A EMPRESA": one button per company of the session. Pressing one applies it
// (the store first, then the change on the service) and closes the dialog at once; the
// outcome of the change arrives afterwards: the home page, or the "Erro" dialog.
class CompanySelectionDialog : public QDialog
{
    Q_OBJECT
public:
    CompanySelectionDialog(AppContext &context, QList<Company> companies, QWidget *parent = nullptr);

    // Opens the dialog over the current route (a tap outside closes it without a change).
    static CompanySelectionDialog *open(AppContext &context, QList<Company> companies);

    std::optional<qint64> selectedCompanyId() const;
    void select(int index);
    void confirmSelection();

private:
    AppContext &m_context;
    ApplicationController *m_controller; // registered on opening; runs the change, outliving the dialog
    QList<Company> m_companies;
    int m_selected = -1;
};

} // namespace brisqa
