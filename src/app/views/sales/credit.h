#pragma once

#include "models/credit.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace brisqa {

struct AppContext;

// What the card dialog hands back.
struct PaymentDetails {
    QString flagId;       // the chosen flag's id in decimal digits
    QString parcels;      // "1" to "12"
    QString parcelValue;  // value / parcels with two decimals and a decimal point
    QString nsu;          // as typed
};

// "Parcelamento": the number of parcels, the card flag and the NSU of a card payment of
// `value` (the amount typed on the payment screen, with a decimal point).
class CreditDialog : public QDialog
{
    Q_OBJECT
public:
    CreditDialog(AppContext &context, const QString &value, std::function<void(const PaymentDetails &)> onConfirm,
                 QWidget *parent = nullptr);

    static CreditDialog *open(AppContext &context, const QString &value,
                              std::function<void(const PaymentDetails &)> onConfirm);

    // The places of the received list whose flags are shown, in the order shown: the 8th, 6th,
    // 3rd, 4th, 5th, 2nd, 1st and 7th, leaving out the places a shorter list does not have.
    static QList<int> shownFlagPositions(int flagCount);

    void fetchCredit();
    void incrementParcela();
    void decrementParcela();
    void selectFlag(int position);
    void confirm();

    int parcels() const { return m_parcels; }
    const QList<Credit> &allcredit() const { return m_allcredit; }
    std::optional<int> selectedFlag() const { return m_selected; }
    QLineEdit *nsuField() const { return m_nsu; }
    QLabel *parcelValueLabel() const { return m_parcelValue; }
    // The flag tiles in the order shown (empty while there is no flag).
    QList<QWidget *> flagTiles() const { return m_tiles; }

private:
    void refreshParcels();
    void rebuildFlags();

    AppContext &m_context;
    std::function<void(const PaymentDetails &)> m_onConfirm;
    QString m_valueText;
    double m_value = 0.0;
    int m_parcels = 1;
    QList<Credit> m_allcredit;
    std::optional<int> m_selected; // a place in m_allcredit
    QLabel *m_count;
    QLabel *m_parcelValue;
    QWidget *m_flagArea;
    QList<QWidget *> m_tiles;
    QLineEdit *m_nsu;
};

} // namespace brisqa
