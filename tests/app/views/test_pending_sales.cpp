// The footer's "Pendentes: N" while sales wait to be sent, and the list it opens.
#include "shell_rig.h"

#include "services/pending_sales.h"
#include "views/home/footer.h"
#include "views/home/pending_sales_dialog.h"

#include <QTableWidget>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// The key matters beyond identity: the scripted server compares it with the Idempotency-Key header
// to decide its answer. The total is in cents, so 4590 shows up as 45,90.
QueuedSale queued(const QString &key, qint64 cents, const QDateTime &at)
{
    QueuedSale s;
    s.saleKey = key;
    s.cashierId = 5;
    s.total = Money::fromCents(cents);
    s.queuedAt = at;
    s.body = "{}";
    return s;
}

// Reads the cells left to right. QTableWidget::item() returns null for a cell that was never set,
// so an empty column must still hold an item.
QStringList rowOf(QTableWidget *t, int row)
{
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << t->item(row, c)->text();
    return out;
}

} // namespace

class PendingSalesTest : public QObject {
    Q_OBJECT

private slots:
    void footerListsTheSalesThatWait()
    {
        ShellRig rig;
        rig.store.setCompanyId(1);
        rig.start();
        // The back end fails for now; then it refuses one sale and records the other.
        bool failing = true;
        // The flag is captured by reference, so changing it later switches the answers without
        // installing a new handler. It must outlive the sending.
        rig.server.setHandler("/private/v1/pos", [&failing](const RecordedRequest &r) {
            const QByteArray type = "application/json; charset=utf-8";
            if (failing)
                return ScriptedAnswer::json(500, R"({"messages": ["Erro interno"]})", type);
            if (r.header("Idempotency-Key") == "refused")
                return ScriptedAnswer::json(422, R"({"messages": ["Caixa fechado"]})", type);
            return ScriptedAnswer::json(201, R"({"content": {"sale": {"id": 3}}})", type);
        });
        auto *footer = new CustomFooter(*rig.context, rig.root->window());
        footer->resize(1000, 34);
        footer->show();
        auto *badge = footer->findChild<QPushButton *>(QStringLiteral("pendingSales"));
        QVERIFY(badge && badge->isHidden());

        PendingSales &pending = *rig.context->pendingSales;
        const QDateTime at(QDate(2026, 5, 2), QTime(14, 5));
        QVERIFY(pending.enqueue(queued(QStringLiteral("refused"), 4590, at)));
        QVERIFY(pending.enqueue(queued(QStringLiteral("kept"), 123456, at.addSecs(60))));
        // The first attempt has to end before the badge and the rows are read, or the error text
        // might not be there yet.
        QTRY_VERIFY(!pending.isSending());
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->text(), QStringLiteral("Pendentes: 2"));
        render(footer, "footer_pending");

        QTest::mouseClick(badge, Qt::LeftButton);
        auto *dialog = rig.top<PendingSalesDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->table()->rowCount(), 2);
        QCOMPARE(rowOf(dialog->table(), 0),
                 QStringList({QStringLiteral("02/05/2026 14:05"), QStringLiteral("R$\u00A045,90"), QStringLiteral("aguardando"),
                              QStringLiteral("Erro interno")}));
        // One minute after the first sale. The last column is empty because the server's error is
        // expected on the first row only.
        QCOMPARE(rowOf(dialog->table(), 1),
                 QStringList({QStringLiteral("02/05/2026 14:06"), QStringLiteral("R$\u00A01.234,56"), QStringLiteral("aguardando"),
                              QString()}));
        render(dialog, "pending_sales_dialog");

        failing = false;
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        // The sale answered with 201 leaves the list, while the one answered with 422 stays as
        // refused. Sending must also have ended before the remaining row is compared.
        QTRY_COMPARE(dialog->table()->rowCount(), 1);
        QTRY_VERIFY(!pending.isSending());
        // mid(2) skips the date and the total, leaving the status and the message.
        QCOMPARE(rowOf(dialog->table(), 0).mid(2), QStringList({QStringLiteral("recusada"), QStringLiteral("Caixa fechado")}));
        QCOMPARE(badge->text(), QStringLiteral("Pendentes: 1"));
        render(dialog, "pending_sales_refused");
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(PendingSalesTest)
#include "test_pending_sales.moc"
