#pragma once

#include "models/item.h"

#include <QDialog>

namespace brisqa {

class Navigator;

// What a combo holds: every child with its name, quantity and value.
class ComboDetailModal : public QDialog
{
    Q_OBJECT
public:
    explicit ComboDetailModal(const Item &combo, QWidget *parent = nullptr);

    // Opens the dialog over the current route of `nav`.
    static ComboDetailModal *open(Navigator *nav, const Item &combo);
};

} // namespace brisqa
