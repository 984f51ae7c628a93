// The session facade over a real store and a recording server.

#include "controllers/application_controller.h"
#include "support/api_rig.h"
#include "support/task_outcome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// Common starting state: company 9 selected, operator 31, an old token and one professional. Tests
// seed before building the controller or a signal spy, so these writes are neither missed by the
// first nor counted by the second.
void seed(SessionStore &store)
{
    // The list carries two traps: an entry whose id is text, which the controller is expected to
    // drop, and two entries sharing id 7, which show which one a lookup picks.
    store.setCompanies(QJsonDocument::fromJson(
        R"([{"id": 9, "name": "Norte"}, {"id": "bad"}, {"id": 7, "name": "Centro"}, {"id": 7, "name": "Centro 2"}])").array());
    store.setCompanyId(9);
    store.setOperatorId(31);
    store.setAuthToken(QStringLiteral("tok-old"));
    store.setProfessionals({Professional{1, QStringLiteral("Ana"), {}, {}, {}, {}}});
}

// A company without a name becomes an empty string, so it still takes a place in the compared
// list.
QStringList names(const QList<Company> &companies)
{
    QStringList out;
    for (const Company &c : companies)
        out << c.name.value_or(QString());
    return out;
}

} // namespace

// Each slot builds its own rig, store and controller, so no state passes from one test to the
// next.
class ApplicationControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheSessionOnceAndKeepsIt();
    void setCompanyIdSelectsTheFirstMatch();
    void changeCompany();
    void changeCompanyFailure();
    void destroyedDuringChange();
};

void ApplicationControllerTest::readsTheSessionOnceAndKeepsIt()
{
    ApiRig rig;
    seed(rig.store);
    ApplicationController controller(*rig.api, rig.store);

    // Four entries were stored and three come back: the one with id "bad" is gone, and both with
    // id 7 remain in their stored order.
    QCOMPARE(names(controller.getCompanies()), (QStringList{"Norte", "Centro", "Centro 2"}));
    QCOMPARE(controller.getOperators().size(), 1);
    QCOMPARE(controller.getCompanyId(), std::optional<qint64>(9));
    QCOMPARE(controller.getOperatorId(), std::optional<qint64>(31));

    // The store now differs from what the controller read in every value checked below; the
    // controller must still answer with 9, 31 and three companies.
    rig.store.setCompanyId(1);
    rig.store.setOperatorId(2);
    rig.store.setCompanies({});
    QCOMPARE(controller.getCompanyId(), std::optional<qint64>(9));
    QCOMPARE(controller.getOperatorId(), std::optional<qint64>(31));
    QCOMPARE(controller.getCompanies().size(), 3);

    // A controller built after the writes sees them, which shows that the values above were held
    // by the first controller and not by the store.
    ApplicationController fresh(*rig.api, rig.store);
    QCOMPARE(fresh.getCompanyId(), std::optional<qint64>(1));
    QCOMPARE(fresh.getCompanies().size(), 0);
    // With nothing stored, the id must be absent rather than zero, and the list empty.
    SessionStore empty;
    ApplicationController none(*rig.api, empty);
    QCOMPARE(none.getCompanyId(), std::optional<qint64>());
    QCOMPARE(none.getOperators().size(), 0);
}

void ApplicationControllerTest::setCompanyIdSelectsTheFirstMatch()
{
    ApiRig rig;
    seed(rig.store);
    ApplicationController controller(*rig.api, rig.store);
    // Created after seeding, so it records just the writes made by setCompanyId.
    QSignalSpy spy(&rig.store, &SessionStore::changed);

    controller.setCompanyId(7);
    // One call makes two writes, and their order is part of the check: the id first, then the
    // whole company. Of the two entries with id 7 the earlier one, "Centro", has to win over
    // "Centro 2".
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("companyId"));
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("company"));
    QCOMPARE(rig.store.company()->name, std::optional<QString>(QStringLiteral("Centro")));
    QCOMPARE(controller.getCompanyId(), std::optional<qint64>(7));
}

void ApplicationControllerTest::changeCompany()
{
    ApiRig rig;
    seed(rig.store);
    rig.server.enqueue(ScriptedAnswer::json(201, R"({"content": "tok-7"})"));
    ApplicationController controller(*rig.api, rig.store);
    // Both signals write to one list because their relative order matters; two separate spies
    // would give counts but not the interleaving.
    QStringList events;
    connect(&controller, &ApplicationController::changed, [&] { events << QStringLiteral("changed"); });
    connect(&controller, &ApplicationController::companyChangeFinished,
            [&](bool ok) { events << (ok ? QStringLiteral("ok") : QStringLiteral("failed")); });

    const auto out = outcomeOf(controller.changeCompany(7));
    QCOMPARE(out.value, std::optional<bool>(true));
    // The finish signal has to fall between two changed signals, not before or after both.
    QCOMPARE(events, (QStringList{"changed", "ok", "changed"}));
    // The token comes from the answer's content, while id and company come from the id that was
    // asked for.
    QCOMPARE(rig.store.authToken(), std::optional<QString>(QStringLiteral("tok-7")));
    QCOMPARE(rig.store.companyId(), std::optional<qint64>(7));
    QCOMPARE(rig.store.company()->name, std::optional<QString>(QStringLiteral("Centro")));
    QCOMPARE(controller.getCompanyId(), std::optional<qint64>(7));
}

// A refused change keeps the old token; the outcome is reported, not thrown.
void ApplicationControllerTest::changeCompanyFailure()
{
    ApiRig rig;
    seed(rig.store);
    rig.server.enqueue(ScriptedAnswer::json(422, R"({"messages": ["no"]})"));
    ApplicationController controller(*rig.api, rig.store);
    QSignalSpy finished(&controller, &ApplicationController::companyChangeFinished);
    QSignalSpy changed(&controller, &ApplicationController::changed);

    const auto out = outcomeOf(controller.changeCompany(7));
    // The task ends normally with false, so a caller can await it without catching anything for a
    // refused request.
    QCOMPARE(out.value, std::optional<bool>(false));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // The same two changed signals as in a successful change, so listeners are also notified when
    // it fails.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(rig.store.authToken(), std::optional<QString>(QStringLiteral("tok-old")));
}

// The controller may go away while the request is out: the change still completes and
// nothing touches the destroyed controller.
void ApplicationControllerTest::destroyedDuringChange()
{
    ApiRig rig;
    seed(rig.store);
    ScriptedAnswer slow = ScriptedAnswer::json(201, R"({"content": "tok-7"})");
    // Holds the answer back long enough for the controller to be deleted while the request is
    // still open.
    slow.delayMs = 100;
    rig.server.enqueue(slow);

    // Allocated by hand because the test has to destroy it midway; the rig and its store live on
    // until the end of the test.
    auto *controller = new ApplicationController(*rig.api, rig.store);
    QPointer<ApplicationController> guard(controller);
    QCoro::Task<bool> task = controller->changeCompany(7);
    // Deleting before the request has reached the server would test a different case, so wait for
    // it first.
    QVERIFY(rig.server.waitForRequests(1));
    delete controller;
    QVERIFY(!guard);

    // The task was kept from before the deletion and is finished only now. Its result and the new
    // token in the store show that the rest of the change did not depend on the controller.
    const auto out = outcomeOf(std::move(task));
    QCOMPARE(out.value, std::optional<bool>(true));
    QCOMPARE(rig.store.authToken(), std::optional<QString>(QStringLiteral("tok-7")));
}

// Runs on a QCoreApplication, which provides the event loop without needing a display. The moc
// include after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(ApplicationControllerTest)
#include "test_application_controller.moc"
