// The client's root over a fresh sandbox on loopback, signed in as the demo operator: what the
// end-to-end flows start from.
#pragma once

#include "sandbox/sandbox_fixture.h"

#include "routes/navigator.h"
#include "services/api_service.h"
#include "services/network_service.h"
#include "services/session_store.h"
#include "shell/app_context.h"
#include "shell/brisqa_pdv.h"
#include "support/scratch_settings.h"
#include "support/task_outcome.h"

#include <QSize>
#include <QTemporaryDir>
#include <QWidget>

namespace brisqa::test {

struct ServedClient {
    // `queueFolder`: where the client keeps its queue of sales to send (empty: a folder of its own).
    explicit ServedClient(QSize window = QSize(1024, 768), const QString &queueFolder = {})
        : settings(servedSettings(served.port())), api(store, settings), network(false), context{settings, store, api, network},
          root(withQueueFolder(context, queueFolder.isEmpty() ? queueDir.path() : queueFolder))
    {
        root.start();
        root.window()->setWindowState(Qt::WindowNoState);
        root.window()->resize(window);
    }

    // Signs in as the demo operator; "success" or what failed.
    QString signIn()
    {
        const auto signedIn = outcomeOf(api.signin(QStringLiteral("ana@brisqa.test"), QStringLiteral("demo1234")));
        return signedIn.describe();
    }

    Navigator *nav() const { return root.navigator(); }
    template<typename T>
    T *top() const { return qobject_cast<T *>(nav()->top()); }

    static AppContext &withQueueFolder(AppContext &context, const QString &folder)
    {
        context.saleQueueFolder = folder;
        return context;
    }

    static Settings servedSettings(int port)
    {
        Settings s = Settings::defaults();
        s.serviceBaseAddress = QStringLiteral("http://127.0.0.1:%1").arg(port);
        s.postcodeBaseAddress = s.serviceBaseAddress; // the sandbox answers the postcode look-ups too
        s.requestTimeoutSeconds = 30;
        // No counter hardware: a cash sale sends no drawer pulse to a spooler outside the test.
        s.cashDrawer = false;
        return s;
    }

    ScratchUserSettings userSettings; // first: the root writes to it until it goes
    QTemporaryDir queueDir;
    sandbox::testing::Served served;
    Settings settings;
    SessionStore store;
    ApiService api;
    NetworkService network;
    AppContext context;
    BrisqaPDV root;
};

} // namespace brisqa::test
