#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace brisqa {

class NetworkImage;

// "OPERADOR", "PROFISSIONAL" and "CLIENTE" of the sale screen: each person's photo and name,
// or a prompt to choose one. A sale without a customer is a counter sale ("VENDA BALCÃO",
// with the computer icon in place of the photo). The professional and customer boxes take
// taps; the operator's does not.
class PeoplePanel : public QWidget
{
    Q_OBJECT
public:
    // Who the panel shows; an absent name shows the prompt.
    struct People {
        std::optional<QString> operatorName, operatorPhoto;
        std::optional<QString> professionalName, professionalAvatar;
        std::optional<qint64> customerId;
        std::optional<QString> customerName;
    };

    explicit PeoplePanel(QWidget *parent = nullptr);

    void setPeople(const People &people);

signals:
    void professionalTapped();
    void customerTapped();

private:
    NetworkImage *section(QVBoxLayout *layout, const QString &caption, void (PeoplePanel::*tapped)(), QLabel **name);

    NetworkImage *m_operatorPhoto;
    NetworkImage *m_professionalPhoto;
    NetworkImage *m_customerPhoto;
    QLabel *m_counterIcon;
    QLabel *m_operatorName;
    QLabel *m_professionalName;
    QLabel *m_customerName;
};

} // namespace brisqa
