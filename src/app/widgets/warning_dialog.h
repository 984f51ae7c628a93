#pragma once

#include <QDialog>

namespace brisqa {

class Navigator;

// The small warning of a screen (no stock, an invalid barcode, ...): a red close icon, one
// bold line and an "OK" button that closes it.
class WarningDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WarningDialog(const QString &text, QWidget *parent = nullptr);

    QString text() const;

    // Opens the warning over the current route of `nav`.
    static WarningDialog *show(Navigator *nav, const QString &text);
};

} // namespace brisqa
