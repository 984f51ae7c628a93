#pragma once

#include "views/sales/value_entry_dialog.h"

#include <functional>

namespace brisqa {

class Navigator;

// "Código de Barras": a code typed by hand. The callback receives the confirmed text.
class CodModal : public ValueEntryDialog
{
    Q_OBJECT
public:
    explicit CodModal(std::function<void(const QString &)> onConfirm, QWidget *parent = nullptr);

    static CodModal *open(Navigator *nav, std::function<void(const QString &)> onConfirm);

protected:
    void deliver(const QString &text) override;

private:
    std::function<void(const QString &)> m_onConfirm;
};

} // namespace brisqa
