/*
 * Asks for a new supply, checks what was typed and sends it. The constructor gives each field a
 * hidden error label named after it, and confirm() and errorShown() find the labels by that name.
 * The static checks return a message or an empty string, so they can be used without a dialog.
 * Once all three pass, confirm() starts the submission on a controller of its own, tells the
 * caller and closes.
 */
#include "views/materials/new_materials.h"

#include "controllers/materials_controller.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "shell/app_context.h"
#include "widgets/dialog_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// Emptiness is tested first, so "" gets the message for a required field and "1,5" the one for a
// whole number. The messages hold accented letters, hence fromUtf8.
QString integerError(const QString &text, const char *empty, const char *notInteger)
{
    if (text.isEmpty())
        return QString::fromUtf8(empty);
    if (!NewMaterials::integer(text))
        return QString::fromUtf8(notInteger);
    return {};
}

} // namespace

NewMaterials::NewMaterials(AppContext &context, std::function<void()> onMaterialCreated, QWidget *parent)
    : QDialog(parent), m_context(context), m_onMaterialCreated(std::move(onMaterialCreated)),
      m_controller(new MaterialsController(context, this))
{
    setObjectName(QStringLiteral("newMaterials"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("NOVO INSUMO"), 420, 6);
    auto field = [&](const QString &label, const QString &name, bool numeric) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setPlaceholderText(label);
        e->setAccessibleName(label);
        e->setMinimumHeight(40);
        if (numeric)
            e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        auto *error = new QLabel(this);
        // The suffix is a contract: the field "available" has the label "availableError", and
        // confirm() uses the label it looks up without testing for null.
        error->setObjectName(name + QStringLiteral("Error"));
        error->setStyleSheet(QStringLiteral("color: #B00020; font-size: 9pt;"));
        error->hide();
        layout->addWidget(e);
        layout->addWidget(error);
        return e;
    };
    m_name = field(QStringLiteral("Nome"), QStringLiteral("name"), false);
    m_available = field(QStringLiteral("Quantidade disponível no Estoque"), QStringLiteral("available"), true);
    m_minimum = field(QStringLiteral("Quantidade mínima (Para Alerta)"), QStringLiteral("minimum"), true);
    layout->addSpacing(8);
    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("CANCELAR"), QStringLiteral("cancel")},
                                                       {QStringLiteral("CONFIRMAR"), QStringLiteral("confirm")}});
    layout->addLayout(row.layout);
    connect(row.buttons[0], &QPushButton::clicked, m_controller, &MaterialsController::close);
    connect(row.buttons[1], &QPushButton::clicked, this, &NewMaterials::confirm);
    m_name->setFocus();
    setFocusProxy(m_name);
}

NewMaterials *NewMaterials::open(AppContext &context, std::function<void()> onMaterialCreated)
{
    // The navigator must exist here, since it is dereferenced at once;
    // Mymaterials::openNewMaterial() tests it before calling.
    auto *dialog = new NewMaterials(context, std::move(onMaterialCreated), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

std::optional<qint64> NewMaterials::integer(const QString &text)
{
    // The pattern is stricter than toLongLong(), which would accept spaces around the number. It
    // is static so that it is compiled once.
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // Digits alone do not ensure a fit: 9223372036854775808 matches the pattern but is one past
    // the largest qint64, so ok is false and the result is empty.
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString NewMaterials::nameError(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("O nome é obrigatório.") : QString();
}

QString NewMaterials::availableError(const QString &available)
{
    return integerError(available, "A quantidade disponível é obrigatória.",
                        "A quantidade disponível deve ser um número inteiro.");
}

QString NewMaterials::minimumError(const QString &minimum)
{
    return integerError(minimum, "A quantidade mínima é obrigatória.", "A quantidade mínima deve ser um número inteiro.");
}

QString NewMaterials::errorShown(const char *field) const
{
    const QLabel *label = findChild<QLabel *>(QString::fromLatin1(field) + QStringLiteral("Error"));
    // isHidden() tells whether the label itself was hidden, so the answer holds even while the
    // dialog is not on screen; isVisible() would be false then.
    return label && !label->isHidden() ? label->text() : QString();
}

void NewMaterials::confirm()
{
    bool valid = true;
    auto check = [this, &valid](QLineEdit *field, const QString &error) {
        auto *label = findChild<QLabel *>(field->objectName() + QStringLiteral("Error"));
        label->setText(error);
        label->setVisible(!error.isEmpty());
        // The result is gathered rather than returned at the first error, so each of the three
        // fields shows its message in the same pass.
        valid = valid && error.isEmpty();
    };
    check(m_name, nameError(m_name->text()));
    check(m_available, availableError(m_available->text()));
    check(m_minimum, minimumError(m_minimum->text()));
    if (!valid || !m_context.navigator)
        return;
    // The submission outlives this dialog, so it gets a new controller without a parent instead of
    // m_controller, which is destroyed with the dialog. The values are captured as copies for the
    // same reason, and integer() cannot be empty here because the checks above have passed.
    startDetachedFlow(m_context.navigator, new MaterialsController(m_context),
                      [name = m_name->text(), available = *integer(m_available->text()),
                       minimum = *integer(m_minimum->text())](MaterialsController *c) {
                          return c->submit(name, available, minimum);
                      });
    // This runs before accept() emits finished. For Mymaterials the callback schedules a load one
    // second later, and finished then starts another at once.
    if (m_onMaterialCreated)
        m_onMaterialCreated();
    accept();
}

} // namespace brisqa
