#pragma once

#include "models/appoitment_model.h"

#include <QDialog>
#include <QList>
#include <QTextBrowser>

namespace brisqa {

// The change text of one history entry: the service's small HTML, drawn as rich text. Nothing
// it names is ever fetched (no remote address, no local file, no resource), and its links do
// not open.
class HistoryText : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HistoryText(const QString &html, QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // How many resources were asked for (and refused).
    int refusedResources() const { return m_refused; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    int m_refused = 0;
};

// "Informações do Histórico": one row per change of an appointment, in the order received.
class HistoryModal : public QDialog
{
    Q_OBJECT
public:
    explicit HistoryModal(const QList<AppoitmentModel> &entries, QWidget *parent = nullptr);

    QList<HistoryText *> texts() const;
    // The "user_name" and "created_at" line of each row.
    QStringList footers() const;
};

} // namespace brisqa
