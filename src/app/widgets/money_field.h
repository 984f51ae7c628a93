#pragma once

#include "models/money.h"

#include <QFrame>

#include <optional>

class QLabel;
class QLineEdit;

namespace brisqa {

// An amount field: a fixed prefix ("R$ ") before a line edit that takes digits through the
// money formatter. Its whole text is selected the first time it is shown.
class MoneyField : public QFrame
{
    Q_OBJECT
public:
    explicit MoneyField(const QString &prefix, const QString &text = QString(), QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    // The typed amount (comma as the decimal separator); nullopt when the field is empty or
    // holds no pt_BR amount ("1.5").
    std::optional<Money> value() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QLabel *m_prefix;
    QLineEdit *m_edit;
    bool m_shownOnce = false;
};

} // namespace brisqa
