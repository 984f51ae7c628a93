/*
 * Builds the customer form, fills it from an existing customer when there is one, and hands the
 * checked values to a CostomerController. Text inputs live in m_inputs, indexed by Field, while
 * each drop-down's choice is held apart as a string, because the lists for state, city and channel
 * arrive later and showChoice() then restores the selection. Choosing a state loads its cities,
 * and a postcode look-up goes through that same path before the city is matched by name. submit()
 * validates, starts the save and closes the dialog without waiting for the result.
 */
#include "views/customer/my_dialog.h"

#include "routes/async_apply.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "services/text_forms.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "widgets/dialog_frame.h"
#include "widgets/mask_formatter.h"
#include "widgets/message_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

const QString kBirthMask = QStringLiteral("##/##/####");
const QString kPhoneMask = QStringLiteral("(##) #####-####");
// Has eight places, which is why fill() formats a stored postcode only when it is eight characters
// long.
const QString kCepMask = QStringLiteral("#####-###");
const QString kRequired = QStringLiteral("Digite algo");
const QString kNotANumber = QStringLiteral("Digite apenas números");
// Serves as both the label and the data of its item: the country is held by name, unlike state,
// city and channel, which are held by id.
const QString kBrazil = QStringLiteral("Brasil");

// Keeps ASCII digits and drops the rest, so "12345-678" becomes "12345678".
QString digitsOf(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

// The integer of an id held as text; 0 when empty or not a number.
qint64 idOf(const QString &text)
{
    return text.toLongLong();
}

// No id gives a null string, which showChoice() takes as no selection.
QString idText(std::optional<qint64> id)
{
    return id ? text::integer(*id) : QString();
}

// "1990-05-10" or "1990-05-10T00:00:00.000Z" as "10/05/1990"; empty when it does not read.
QString birthText(const QString &iso)
{
    // Cutting to ten characters drops a time part, so the time zone cannot move the day.
    const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
    return d.isValid() ? text::date(d) : QString();
}

// Replaces the items of a drop-down, each showing `text` of a record and holding its id.
template<typename T, typename Text>
void refill(QComboBox *box, const QList<T> &records, Text text)
{
    // Clearing the box loses its selection, so each caller follows with showChoice() to put the
    // held id back. A record without a name gets a blank label.
    const QSignalBlocker quiet(box);
    box->clear();
    for (const T &r : records)
        box->addItem(text(r).value_or(QString()), idText(r.id));
}

} // namespace

MyDialog::MyDialog(AppContext &context, std::optional<Customer> customer, QWidget *parent)
    : QDialog(parent), m_context(context), m_searchCep(context.settings.postcodeBaseAddress)
{
    // This id makes submit() update instead of create. A customer passed without an id leaves it
    // empty.
    if (customer && customer->id)
        m_editedId = customer->id;
    setObjectName(QStringLiteral("customerForm"));
    const QString title = isEditing() ? QStringLiteral("EDITAR CLIENTE") : QStringLiteral("NOVO CLIENTE");
    QVBoxLayout *layout = titledDialogLayout(this, title, 1200, 8);
    setFixedWidth(1200);
    // Relies on titledDialogLayout() having made a label with the object name "title".
    findChild<QLabel *>(QStringLiteral("title"))->setAlignment(Qt::AlignCenter);

    auto row = [layout] {
        auto *r = new QHBoxLayout;
        r->setSpacing(12);
        layout->addLayout(r);
        return r;
    };

    QHBoxLayout *first = row();
    // choiceField() creates the box and stores it in the member passed by reference, so it has to
    // run before any addItem() on that member.
    first->addWidget(choiceField(m_personTypeBox, QStringLiteral("Tipo de pessoa"), "personType"), 2);
    m_personTypeBox->addItem(QStringLiteral("Pessoa Física"), kPerson);
    m_personTypeBox->addItem(QStringLiteral("Pessoa Jurídica"), kCompany);
    first->addWidget(lineField(Field::Name, QStringLiteral("Nome completo"), false), 4);
    first->addWidget(choiceField(m_channelBox, QStringLiteral("Como nos conheceu"), "channel"), 3);
    first->addWidget(lineField(Field::TaxId, QStringLiteral("CPF"), true), 3);

    QHBoxLayout *second = row();
    second->addWidget(lineField(Field::BirthDate, QStringLiteral("Data de Nascimento"), true), 1);
    second->addWidget(lineField(Field::Email, QStringLiteral("Email"), false), 2);
    second->addWidget(lineField(Field::Phone, QStringLiteral("Telefone"), true), 1);

    QHBoxLayout *third = row();
    third->addWidget(lineField(Field::Cep, QStringLiteral("CEP"), true), 2);
    m_cepButton = new QPushButton(QStringLiteral("Buscar CEP"), this);
    m_cepButton->setObjectName(QStringLiteral("searchCep"));
    // Push buttons in a dialog are auto-default, so Enter in a field could press this one. Enter
    // in the postcode field has its own connection below.
    m_cepButton->setAutoDefault(false);
    theme::setVariant(m_cepButton, "text");
    third->addWidget(m_cepButton, 0, Qt::AlignTop);
    third->addWidget(lineField(Field::Address, QStringLiteral("Endereço"), false), 5);
    third->addWidget(lineField(Field::Number, QStringLiteral("Numero"), true), 1);
    third->addWidget(lineField(Field::Complement, QStringLiteral("Complemento"), false), 3);

    QHBoxLayout *fourth = row();
    fourth->addWidget(lineField(Field::Neighborhood, QStringLiteral("Bairro"), false), 1);
    fourth->addWidget(choiceField(m_cityBox, QStringLiteral("Cidade"), "city"), 1);
    fourth->addWidget(choiceField(m_stateBox, QStringLiteral("Estado"), "state"), 1);
    fourth->addWidget(choiceField(m_countryBox, QStringLiteral("País"), "country"), 1);
    m_countryBox->addItem(QString(), QString());
    m_countryBox->addItem(kBrazil, kBrazil);

    layout->addSpacing(8);
    const DialogButtonRow buttons = dialogButtonRow(this, {{QStringLiteral("Fechar"), QStringLiteral("close")},
                                                           {QStringLiteral("Enviar"), QStringLiteral("submit"), "raised"}});
    // The buttons come back in the order listed above: 0 is "Fechar", 1 is "Enviar".
    m_submit = buttons.buttons.at(1);
    m_submit->setMinimumSize(120, 40);
    layout->addLayout(buttons.layout);

    MaskTextInputFormatter::attach(field(Field::BirthDate), kBirthMask);
    MaskTextInputFormatter::attach(field(Field::Phone), kPhoneMask);
    MaskTextInputFormatter::attach(field(Field::Cep), kCepMask);
    // This formatter alone is kept, because its mask changes between CPF and CNPJ with the person
    // type.
    m_taxMask = MaskTextInputFormatter::attach(field(Field::TaxId), kCpfMask);

    connect(buttons.buttons.at(0), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_submit, &QPushButton::clicked, this, &MyDialog::submit);
    connect(m_cepButton, &QPushButton::clicked, this, [this] { buscarCep(); });
    connect(field(Field::Cep), &QLineEdit::returnPressed, this, [this] { buscarCep(); });
    // activated is emitted for a choice made by the user, not for setCurrentIndex(), so
    // showChoice() can set a box without running these handlers again.
    connect(m_personTypeBox, &QComboBox::activated, this,
            [this](int index) { setPersonType(m_personTypeBox->itemData(index).toString()); });
    connect(m_channelBox, &QComboBox::activated, this, [this](int index) { m_channel = m_channelBox->itemData(index).toString(); });
    connect(m_cityBox, &QComboBox::activated, this, [this](int index) { m_city = m_cityBox->itemData(index).toString(); });
    connect(m_countryBox, &QComboBox::activated, this, [this](int index) { m_country = m_countryBox->itemData(index).toString(); });
    connect(m_stateBox, &QComboBox::activated, this, [this](int index) { setState(m_stateBox->itemData(index).toString()); });

    // The held values are set before the lists are requested, so that each list finds its
    // selection to restore when it arrives.
    if (customer && isEditing()) {
        fill(*customer);
    } else {
        setPersonType(kPerson);
    }
    fetchStates();
    fetchChannels();
    field(Field::Name)->setFocus();
}

// Needs a navigator in the context, since it is used here unchecked; callers test it first. The
// callback is stored before the dialog is pushed, and submit() passes it on for a new customer.
MyDialog *MyDialog::open(AppContext &context, std::optional<Customer> customer, CostomerController::Created created)
{
    auto *dialog = new MyDialog(context, std::move(customer), context.navigator->window());
    dialog->m_onCreated = std::move(created);
    context.navigator->push(dialog, Navigator::Outside::Stays);
    dialog->field(Field::Name)->setFocus();
    return dialog;
}

QWidget *MyDialog::lineField(Field f, const QString &hint, bool numeric)
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *edit = new QLineEdit(box);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    edit->setMinimumHeight(44);
    if (numeric)
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // The line under the field keeps its room while hidden, so the form does not move.
    auto *error = new QLabel(kRequired, box);
    error->setObjectName(QStringLiteral("error"));
    error->setStyleSheet(QStringLiteral("color: #B00020; font-size: 9pt;"));
    QSizePolicy keep = error->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    error->setSizePolicy(keep);
    error->hide();
    column->addWidget(edit);
    column->addWidget(error);
    column->addStretch();
    // textEdited is emitted for typing but not for setText(), so filling a field from code leaves
    // its error line as it is.
    connect(edit, &QLineEdit::textEdited, error, &QWidget::hide);
    // input() uses the Field value as an index, so the constructor must create the fields in the
    // order of the enum. A field added to one has to take the same place in the other.
    Q_ASSERT(int(m_inputs.size()) == int(f));
    m_inputs.append(Input{edit, error, box});
    return box;
}

QWidget *MyDialog::choiceField(QComboBox *&box, const QString &hint, const char *name)
{
    auto *host = new QWidget(this);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    box = new QComboBox(host);
    box->setObjectName(QString::fromLatin1(name));
    box->setPlaceholderText(hint);
    box->setAccessibleName(hint);
    box->setMinimumHeight(44);
    // Index -1 means nothing chosen, and the box then shows its placeholder.
    box->setCurrentIndex(-1);
    column->addWidget(box);
    column->addStretch();
    return host;
}

MyDialog::Input &MyDialog::input(Field f)
{
    return m_inputs[int(f)];
}

const MyDialog::Input &MyDialog::input(Field f) const
{
    return m_inputs[int(f)];
}

QLineEdit *MyDialog::field(Field f) const
{
    return input(f).edit;
}

QLabel *MyDialog::errorOf(Field f) const
{
    return input(f).error;
}

// Sets the mask and labels itself instead of calling setPersonType(), which would clear the tax
// number. A customer without a contributor type gets the CNPJ layout and no selected person type.
void MyDialog::fill(const Customer &c)
{
    m_personType = c.contributorType.value_or(QString());
    const bool person = m_personType == kPerson;
    m_taxMask->setMask(person ? kCpfMask : kCnpjMask);
    field(Field::Name)->setPlaceholderText(person ? QStringLiteral("Nome completo") : QStringLiteral("Nome Fantasia"));
    field(Field::TaxId)->setPlaceholderText(person ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
    input(Field::BirthDate).box->setVisible(person);

    field(Field::Name)->setText(c.shortName.value_or(QString()));
    m_channel = text::integer(c.channelId);
    const QString taxId = c.federalTaxId.value_or(QString());
    // The length of the stored number picks the mask here, not the person type: 11 characters use
    // the CPF mask, any other length the CNPJ one.
    field(Field::TaxId)->setText(MaskTextInputFormatter::format(taxId.size() == 11 ? kCpfMask : kCnpjMask, taxId));
    field(Field::BirthDate)->setText(birthText(c.birthdate));
    field(Field::Email)->setText(c.email);
    field(Field::Phone)->setText(c.phone);
    const QString zip = c.zip.value_or(QString());
    // A stored "12345678" shows as "12345-678"; a value of another length is shown unchanged
    // rather than forced into the mask.
    field(Field::Cep)->setText(zip.size() == 8 ? MaskTextInputFormatter::format(kCepMask, zip) : zip);
    field(Field::Address)->setText(c.address.value_or(QString()));
    const QString number = c.addressNumber.value_or(QString());
    // A stored "0" shows as an empty field, and validatedFields() turns an empty field back into
    // 0.
    field(Field::Number)->setText(number == QLatin1String("0") ? QString() : number);
    field(Field::Complement)->setText(c.complement.value_or(QString()));
    field(Field::Neighborhood)->setText(c.neighborhood.value_or(QString()));
    m_city = idText(c.cityId);
    m_state = idText(c.stateId);
    m_country = c.countryName.value_or(QString());
    // The state, channel and city boxes are still empty now, so their selections appear once the
    // lists have loaded.
    fillChoices();
    // Cities are requested by state, so without a state id there is no list to ask for.
    if (c.stateId && *c.stateId != 0)
        fetchCity(*c.stateId);
}

void MyDialog::showChoice(QComboBox *box, const QString &value)
{
    const QSignalBlocker quiet(box);
    // A null value clears the selection without a search. An id that is not in the list also gives
    // -1, so the box shows nothing while the member keeps the id.
    box->setCurrentIndex(value.isNull() ? -1 : box->findData(value));
}

void MyDialog::fillChoices()
{
    showChoice(m_personTypeBox, m_personType);
    showChoice(m_channelBox, m_channel);
    showChoice(m_stateBox, m_state);
    showChoice(m_cityBox, m_city);
    // The empty item is a value of its own: the country shows blank only once chosen so.
    showChoice(m_countryBox, m_country.isEmpty() ? QString() : m_country);
}

// Used when the user picks a type and for the start of a new form. The tax number is cleared
// because a CPF has 11 digits and a CNPJ 14, so one cannot stand for the other.
void MyDialog::setPersonType(const QString &type)
{
    m_personType = type;
    const bool person = type == kPerson;
    field(Field::TaxId)->clear();
    m_taxMask->setMask(person ? kCpfMask : kCnpjMask);
    field(Field::TaxId)->setPlaceholderText(person ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
    field(Field::TaxId)->setAccessibleName(field(Field::TaxId)->placeholderText());
    field(Field::Name)->setPlaceholderText(person ? QStringLiteral("Nome completo") : QStringLiteral("Nome Fantasia"));
    field(Field::Name)->setAccessibleName(field(Field::Name)->placeholderText());
    input(Field::BirthDate).box->setVisible(person);
    showChoice(m_personTypeBox, m_personType);
}

// Shared by the user's choice and the postcode look-up. The city box is refilled when the answer
// to fetchCity() comes, not here.
void MyDialog::setState(const QString &stateId)
{
    m_state = stateId;
    showChoice(m_stateBox, m_state);
    fetchCity(idOf(stateId));
}

void MyDialog::fetchStates()
{
    applyWhenLoaded<QList<Statie>>(this, m_context.api.getState(), [this](QList<Statie> states) {
        // Kept beyond the drop-down because buscarCep() searches these records for the state's
        // abbreviation.
        m_states = std::move(states);
        refill(m_stateBox, m_states, [](const Statie &s) { return s.fullName; });
        showChoice(m_stateBox, m_state);
        emit statesLoaded();
    }, "The states could not be loaded");
}

void MyDialog::fetchChannels()
{
    applyWhenLoaded<QList<Channel>>(this, m_context.api.getChannels(), [this](QList<Channel> channels) {
        m_channels = std::move(channels);
        refill(m_channelBox, m_channels, [](const Channel &c) { return c.name; });
        // Selects the channel held in m_channel, whether it came from the customer or was chosen
        // earlier.
        showChoice(m_channelBox, m_channel);
        emit channelsLoaded();
    }, "The channels could not be loaded");
}

void MyDialog::fetchCity(qint64 stateId)
{
    applyWhenLoaded<QList<City>>(this, m_context.api.getCity(stateId), [this](QList<City> cities) {
        m_cities = std::move(cities);
        showCities();
        emit citiesLoaded();
    }, "The cities could not be loaded");
}

void MyDialog::showCities()
{
    refill(m_cityBox, m_cities, [](const City &c) { return c.name; });
    // After a postcode look-up the city of that name is chosen in whichever state's list comes.
    if (!m_rememberedCity.isEmpty()) {
        // The previous city is dropped first, so when no name in this list matches, the box ends
        // up with no selection. The first match wins.
        m_city.clear();
        for (const City &c : m_cities) {
            if (c.id && SearchCep::sameName(c.name.value_or(QString()), m_rememberedCity)) {
                m_city = text::integer(*c.id);
                break;
            }
        }
    }
    showChoice(m_cityBox, m_city);
}

QCoro::Task<> MyDialog::buscarCep()
{
    const QString cep = field(Field::Cep)->text();
    if (cep.isEmpty())
        co_return;
    // The dialog may be destroyed while the look-up is awaited, so this guard is tested before any
    // member is used again. The postcode text is a local copy that lives as long as the coroutine.
    QPointer<MyDialog> self(this);
    const std::optional<QJsonObject> answer = co_await m_searchCep.buscarCep(cep);
    if (!self)
        co_return;
    const std::optional<CepAddress> address = answer ? SearchCep::addressOf(*answer) : std::nullopt;
    if (!address) {
        // Unknown, unreadable or not answered: the fields stay as typed.
        if (m_context.navigator)
            MessageDialog::show(m_context.navigator, QStringLiteral("Erro"), QStringLiteral("CEP não encontrado!"),
                                QStringLiteral("Fechar"));
        // Sent for a failed look-up as well as a successful one, but not when the field was empty.
        emit cepLookedUp();
        co_return;
    }
    field(Field::Address)->setText(address->street);
    field(Field::Neighborhood)->setText(address->neighborhood);
    // The answer names the state by abbreviation, such as "SP", while the form holds an id, so the
    // loaded states are searched. With no match, or before the states have loaded, the street and
    // neighborhood are filled and state, country and city stay as they were.
    for (const Statie &s : m_states) {
        if (s.id && s.shortName == address->uf) {
            setState(text::integer(*s.id));
            m_country = kBrazil;
            showChoice(m_countryBox, m_country);
            // Only the name is known here; showCities() turns it into an id when the state's city
            // list arrives.
            m_rememberedCity = address->city;
            break;
        }
    }
    emit cepLookedUp();
}

// Tests for emptiness alone, so the format of an e-mail or the length of a tax number is not
// checked here.
bool MyDialog::requireText(Field f)
{
    if (!field(f)->text().isEmpty())
        return true;
    errorOf(f)->setText(kRequired);
    errorOf(f)->show();
    return false;
}

std::optional<CustomerFields> MyDialog::validatedFields()
{
    bool ok = true;
    for (Field f : {Field::Name, Field::TaxId, Field::Email, Field::Phone})
        ok = requireText(f) && ok;
    const QString numberText = field(Field::Number)->text();
    bool isNumber = true;
    // An empty number is allowed and becomes 0; "12" gives 12, while "12a" or a value too large
    // for 64 bits shows the error and blocks the submit.
    const qint64 number = numberText.isEmpty() ? 0 : numberText.toLongLong(&isNumber);
    if (!isNumber) {
        errorOf(Field::Number)->setText(kNotANumber);
        errorOf(Field::Number)->show();
        ok = false;
    }
    if (!ok)
        return std::nullopt;
    CustomerFields out;
    out.name = field(Field::Name)->text();
    // The tax number and postcode are sent as bare digits, so "111.222.333-44" becomes
    // "11122233344", while the phone keeps its punctuation.
    out.federalTaxId = digitsOf(field(Field::TaxId)->text());
    out.phone = field(Field::Phone)->text();
    out.email = field(Field::Email)->text();
    // A choice that was never made is held as an empty string and becomes id 0.
    out.cityId = idOf(m_city);
    out.stateId = idOf(m_state);
    out.address = field(Field::Address)->text();
    out.zip = digitsOf(field(Field::Cep)->text());
    out.neighborhood = field(Field::Neighborhood)->text();
    out.addressNumber = number;
    out.complement = field(Field::Complement)->text();
    out.channelId = idOf(m_channel);
    // Goes out as the field shows it, day first ("10/05/1990"), not in the ISO form that fill()
    // reads.
    out.birthdate = field(Field::BirthDate)->text();
    out.contributorType = m_personType;
    return out;
}

void MyDialog::submit()
{
    const std::optional<CustomerFields> fields = validatedFields();
    if (!fields)
        return;
    if (Navigator *nav = m_context.navigator) {
        auto *controller = new CostomerController(m_context);
        if (m_editedId) {
            // The values and the id are copied into the flow because the dialog closes right after
            // this and the request may outlast it.
            startDetachedFlow(nav, controller, [values = *fields, id = *m_editedId](CostomerController *c) {
                return c->updateCustomer(values, id);
            });
        } else {
            // Set before the flow starts, so the callback is in place when create() runs. An
            // update does not use it.
            controller->setOnCreated(m_onCreated);
            startDetachedFlow(nav, controller, [values = *fields](CostomerController *c) { return c->create(values); });
        }
    }
    // Closes at once, without waiting for the save, so the outcome is not known to the code that
    // sees the dialog accepted.
    accept();
}

} // namespace brisqa
