#pragma once

#include <QDialog>

class QLabel;

namespace brisqa {

class Navigator;

// "Wait": a card over everything while a device works (the SAT issuing a coupon, the spooler
// taking a print). Neither a tap outside nor Escape closes it; the flow that opened it closes
// it with finish() once the device has answered.
class BusyCard : public QDialog
{
    Q_OBJECT
public:
    explicit BusyCard(const QString &text, QWidget *parent = nullptr);

    static BusyCard *show(Navigator *nav, const QString &text);

    QString text() const;
    // Closes the card (nothing else does).
    void finish();

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QLabel *m_text;
    bool m_finishing = false;
};

} // namespace brisqa
