#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace brisqa {

struct AppContext;
class MaterialsController;

// "NOVO INSUMO": the name, the quantity in stock and the alert level of a new supply.
// "CONFIRMAR" validates the three fields; when they are valid it sends the supply without
// waiting for the answer, runs `onMaterialCreated` and closes.
class NewMaterials : public QDialog
{
    Q_OBJECT
public:
    NewMaterials(AppContext &context, std::function<void()> onMaterialCreated, QWidget *parent = nullptr);

    static NewMaterials *open(AppContext &context, std::function<void()> onMaterialCreated);

    // The field checks, in the order the fields show them ("" when the text is fine).
    static QString nameError(const QString &name);
    static QString availableError(const QString &available);
    static QString minimumError(const QString &minimum);
    // An optional sign and decimal digits, within 64 bits: "10", "-1", "+3".
    static std::optional<qint64> integer(const QString &text);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *availableField() const { return m_available; }
    QLineEdit *minimumField() const { return m_minimum; }
    // The message under each field ("" when none is shown): "name", "available", "minimum".
    QString errorShown(const char *field) const;

    void confirm();

private:
    AppContext &m_context;
    std::function<void()> m_onMaterialCreated;
    MaterialsController *m_controller;
    QLineEdit *m_name;
    QLineEdit *m_available;
    QLineEdit *m_minimum;
};

} // namespace brisqa
