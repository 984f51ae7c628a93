#pragma once

#include "controllers/customer_controller.h"
#include "models/channel.h"
#include "models/city.h"
#include "models/customer.h"
#include "models/statie.h"
#include "services/search_cep.h"

#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brisqa {

struct AppContext;
class MaskTextInputFormatter;

// The customer form: registers a new customer or changes one. Every field is held as the text
// the user sees; the drop-downs (person type, channel, city, state, country) hold an id or a
// text and show it only while it is one of their items. The states and the channels load when
// the form opens, the cities when a state is chosen; the postcode look-up fills the street,
// the neighbourhood, the state, the country and, once the state's cities arrive, the city.
// "Enviar" validates, hands the values to a CostomerController and closes the form at once.
class MyDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Field { Name, TaxId, BirthDate, Email, Phone, Cep, Address, Number, Complement, Neighborhood };

    static inline const QString kPerson = QStringLiteral("CONTACT");
    static inline const QString kCompany = QStringLiteral("COMPANY");
    static inline const QString kCpfMask = QStringLiteral("###.###.###-##");
    static inline const QString kCnpjMask = QStringLiteral("##.###.###/####-##");

    // Without a customer, or with one without id, the form registers a new customer.
    MyDialog(AppContext &context, std::optional<Customer> customer = std::nullopt, QWidget *parent = nullptr);

    // Opens the form over the current route. `created` gets the customer a successful
    // registration recorded (see CostomerController::setOnCreated).
    static MyDialog *open(AppContext &context, std::optional<Customer> customer = std::nullopt,
                          CostomerController::Created created = {});

    bool isEditing() const { return m_editedId.has_value(); }
    QLineEdit *field(Field f) const;
    // The "Digite algo" (or number) message under a field; hidden while the field is fine.
    QLabel *errorOf(Field f) const;
    QComboBox *personTypeChoice() const { return m_personTypeBox; }
    QComboBox *channelChoice() const { return m_channelBox; }
    QComboBox *cityChoice() const { return m_cityBox; }
    QComboBox *stateChoice() const { return m_stateBox; }
    QComboBox *countryChoice() const { return m_countryBox; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cepButton() const { return m_cepButton; }

    // What the drop-downs hold.
    QString personType() const { return m_personType; }
    QString channel() const { return m_channel; }
    QString city() const { return m_city; }
    QString state() const { return m_state; }
    QString country() const { return m_country; }
    QString rememberedCity() const { return m_rememberedCity; }
    const QList<Statie> &states() const { return m_states; }
    const QList<City> &cities() const { return m_cities; }
    const QList<Channel> &channels() const { return m_channels; }

    void setPersonType(const QString &type);
    void setState(const QString &stateId);
    void fetchStates();
    void fetchChannels();
    void fetchCity(qint64 stateId);
    // The postcode look-up of the CEP field (nothing when it is empty).
    QCoro::Task<> buscarCep();
    // Validates; when every field is fine, sends the values and closes the form.
    void submit();
    // The values the form hands over, or nothing (with the messages under the fields) when a
    // field stops the submission.
    std::optional<CustomerFields> validatedFields();

signals:
    void statesLoaded();
    void channelsLoaded();
    void citiesLoaded();
    // A look-up ended, whatever its outcome.
    void cepLookedUp();

private:
    struct Input {
        QLineEdit *edit;
        QLabel *error;
        QWidget *box;
    };
    Input &input(Field f);
    const Input &input(Field f) const;
    QWidget *lineField(Field f, const QString &hint, bool numeric);
    QWidget *choiceField(QComboBox *&box, const QString &hint, const char *name);
    void fill(const Customer &customer);
    void fillChoices();
    void showCities();
    static void showChoice(QComboBox *box, const QString &value);
    bool requireText(Field f);

    AppContext &m_context;
    std::optional<qint64> m_editedId;
    CostomerController::Created m_onCreated;
    SearchCep m_searchCep;
    QString m_personType;
    QString m_channel;
    QString m_city;
    QString m_state;
    QString m_country;
    QString m_rememberedCity;
    QList<Statie> m_states;
    QList<City> m_cities;
    QList<Channel> m_channels;
    QList<Input> m_inputs;
    MaskTextInputFormatter *m_taxMask = nullptr;
    QComboBox *m_personTypeBox = nullptr;
    QComboBox *m_channelBox = nullptr;
    QComboBox *m_cityBox = nullptr;
    QComboBox *m_stateBox = nullptr;
    QComboBox *m_countryBox = nullptr;
    QPushButton *m_cepButton = nullptr;
    QPushButton *m_submit = nullptr;
};

} // namespace brisqa
