#include "shell/app_context.h"
#include "shell/brisqa_pdv.h"
#include "services/api_service.h"
#include "services/kept_lists.h"
#include "services/network_service.h"
#include "platform/update_installer.h"
#include "services/session_store.h"
#include "services/settings.h"
#include "services/updater.h"

#include <QApplication>
#include <QStandardPaths>
#include <QUrl>

#include <QCoroTask>

#include <memory>

using namespace brisqa;

namespace {

// Everything start-up makes; it lives until the event loop ends.
struct Program {
    Settings settings;
    std::unique_ptr<Updater> updater;
    std::unique_ptr<SessionStore> store;
    std::unique_ptr<KeptLists> kept; // outlives the service that writes to it
    std::unique_ptr<ApiService> api;
    std::unique_ptr<NetworkService> network;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<BrisqaPDV> root;
};

// The steps after the toolkit is up, in order; each one ends before the next begins.
QCoro::Task<void> startUp(Program &p)
{
    p.settings = Settings::forApplication();

    p.updater = std::make_unique<Updater>(
        QCoreApplication::applicationVersion(), p.settings.updatePublicKey.toLatin1(), platform::makeUpdateInstaller(),
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/updates"));
    p.updater->setFeedUrl(QUrl(p.settings.updateFeedAddress));
    p.updater->checkForUpdatesInBackground();
    p.updater->setScheduledCheckInterval(p.settings.updateCheckIntervalSeconds);

    p.store = SessionStore::forCurrentUser();
    co_await p.store->load();

    p.kept = std::make_unique<KeptLists>();
    p.api = std::make_unique<ApiService>(*p.store, p.settings);
    p.api->setKeptLists(p.kept.get());
    p.api->writeEnvironment();

    p.network = std::make_unique<NetworkService>();
    p.context = std::unique_ptr<AppContext>(new AppContext{p.settings, *p.store, *p.api, *p.network});
    p.root = std::make_unique<BrisqaPDV>(*p.context);
    p.root->start();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brisqa"));
    QCoreApplication::setApplicationName(QStringLiteral("BrisqaPDV"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRISQA_VERSION));

    Program program;
    auto started = startUp(program); // runs up to its first wait; the event loop does the rest
    const int rc = app.exec();
    if (program.store)
        program.store->flush();
    program.root.reset();
    return rc;
}
