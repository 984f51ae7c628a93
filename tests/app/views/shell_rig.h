#pragma once

#include "shell/app_context.h"
#include "shell/brisqa_pdv.h"
#include "routes/navigator.h"
#include "widgets/message_dialog.h"
#include "services/api_service.h"
#include "services/network_service.h"
#include "services/session_store.h"
#include "support/recording_http_server.h"
#include "support/scratch_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace brisqa::test {

// The client's root over an in-memory store, talking to a recording server on loopback,
// with an online flag that only the test moves.
struct ShellRig {
    ShellRig()
    {
        settings = Settings::defaults();
        settings.serviceBaseAddress = server.baseAddress();
        settings.requestTimeoutSeconds = 10;
        // No counter hardware: a cash sale sends no drawer pulse to a spooler outside the test.
        settings.cashDrawer = false;
        api = std::make_unique<ApiService>(store, settings);
        context = std::unique_ptr<AppContext>(new AppContext{settings, store, *api, network});
        context->saleQueueFolder = queueDir.path();
        root = std::make_unique<BrisqaPDV>(*context);
        root->window()->resize(1024, 768);
    }
    // The root started, its window shown at the size it was given before (not the size the
    // client would choose on this screen): the tests lay their screens out at a size they know.
    void start()
    {
        const QSize size = root->window()->size();
        root->start();
        root->window()->setWindowState(Qt::WindowNoState);
        root->window()->resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(root->window()));
    }
    Navigator *nav() const { return root->navigator(); }
    template<typename T>
    T *top() const { return qobject_cast<T *>(nav()->top()); }

    // The message dialog on top: "title|text|button", or "" when the top is something else.
    QString topMessage() const
    {
        auto *d = top<MessageDialog>();
        if (!d)
            return {};
        auto label = [d](const char *name) { return d->findChild<QLabel *>(QString::fromLatin1(name))->text(); };
        return label("title") + QLatin1Char('|') + label("text") + QLatin1Char('|')
            + d->findChild<QPushButton *>(QStringLiteral("button"))->text();
    }

    ScratchUserSettings userSettings; // first: the root writes to it until it goes
    RecordingHttpServer server;
    QTemporaryDir queueDir; // the queue of sales to send
    SessionStore store;
    Settings settings;
    std::unique_ptr<ApiService> api;
    NetworkService network{false};
    std::unique_ptr<AppContext> context;
    std::unique_ptr<BrisqaPDV> root;
};

// The value of a query item of a recorded request, "<absent>" when it was not sent.
inline QString queryValue(const RecordedRequest &r, const QString &name)
{
    for (const auto &item : r.queryItems())
        if (item.first == name)
            return item.second;
    return QStringLiteral("<absent>");
}

// The object names of a row's action buttons, in order.
inline QStringList buttonNames(const QList<QToolButton *> &buttons)
{
    QStringList names;
    for (QToolButton *b : buttons)
        names << b->objectName();
    return names;
}

// A sign-in answer with `count` companies (ids 1..count); the default company is `defaultId`.
inline QByteArray signinAnswer(int count, int defaultId = 1, const QString &color = QStringLiteral("#00374B"),
                               const QString &logoUrl = QString())
{
    QStringList companies;
    for (int i = 1; i <= count; ++i)
        companies << QStringLiteral(R"({"id": %1, "name": "Unidade %1", "primary_color": "%2", "logo_url": %3, "state": "RJ"})")
                         .arg(i)
                         .arg(color, logoUrl.isNull() ? QStringLiteral("null") : QLatin1Char('"') + logoUrl + QLatin1Char('"'));
    const QString def = QStringLiteral(R"({"id": %1, "name": "Unidade %1", "primary_color": "%2", "logo_url": %3, "pickup_category_id": 4,
        "complement_category_id": 5, "default_account_id": 6, "state": "RJ"})")
                            .arg(defaultId)
                            .arg(color, logoUrl.isNull() ? QStringLiteral("null") : QLatin1Char('"') + logoUrl + QLatin1Char('"'));
    return QStringLiteral(R"({"content": {"user": {"id": 9, "name": "Ana Operadora", "token": "t-123", "avatar_url": null,
        "default_company": %1}, "companies": [%2]}})")
        .arg(def, companies.join(QLatin1Char(',')))
        .toUtf8();
}

// Writes the widget's picture to $BRISQA_RENDER_DIR/<name>.png when that is set (to look at a
// screen as the tests lay it out); nothing otherwise.
inline void render(QWidget *w, const char *name)
{
    const QByteArray dir = qgetenv("BRISQA_RENDER_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

inline QByteArray professionalsAnswer()
{
    return R"({"content": [{"id": 9, "name": "Ana Operadora", "profile": "PROFESSIONAL", "avatar_url": null, "email": "ana@example.com", "username": "ana"}]})";
}

} // namespace brisqa::test
