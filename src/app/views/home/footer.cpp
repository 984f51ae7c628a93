/*
 * Builds the status band and keeps its texts current. A timer runs tick once a second, which
 * formats the time and calls redraw to write the labels again from the stored state. The network
 * stream only sets m_online, so that change shows at the next tick, while a change in the back
 * end's reachability redraws at once. The unit name and the version are worked out once, in the
 * constructor.
 */
#include "views/home/footer.h"
#include "views/home/pending_sales_dialog.h"

#include "models/company.h"
#include "shell/app_context.h"
#include "widgets/icons.h"
#include "services/api_service.h"
#include "services/network_service.h"
#include "services/session_store.h"
#include "services/text_forms.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace brisqa {

namespace {

// The unit of the stored company id among the session's companies; empty when no id is
// stored or none matches.
QString unitOf(const SessionStore &store)
{
    const std::optional<qint64> id = store.companyId();
    if (!id)
        return {};
    for (const QJsonValue &v : store.companies()) {
        const QJsonObject o = v.toObject();
        // A company whose id is missing or not a whole number reads as -1, so it cannot pass for a
        // stored id of 0.
        if (o.value(QStringLiteral("id")).toInteger(-1) == *id)
            return o.value(QStringLiteral("name")).toString();
    }
    return {};
}

} // namespace

CustomFooter::CustomFooter(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("footer"));
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(new PendingSalesBadge(context, this));
    row->addSpacing(10);
    // Makes a label in the band's style; its transparent background lets the colour filled in by
    // paintEvent show through.
    auto text = [&](const QString &t = QString()) {
        auto *l = new QLabel(t, this);
        l->setStyleSheet(QStringLiteral("color: #F6F6F7; font-size: 14px; background: transparent;"));
        return l;
    };
    auto separator = [&] {
        row->addSpacing(10);
        row->addWidget(text(QStringLiteral("|")));
        row->addSpacing(10);
    };
    row->addWidget(text(QStringLiteral("|")));
    row->addSpacing(10);
    m_user = text();
    m_user->setObjectName(QStringLiteral("user"));
    row->addWidget(m_user);
    separator();
    m_unitLabel = text();
    m_unitLabel->setObjectName(QStringLiteral("unit"));
    row->addWidget(m_unitLabel);
    separator();
    m_wifiIcon = new QLabel(this);
    row->addWidget(m_wifiIcon);
    row->addSpacing(5);
    m_onlineLabel = text();
    m_onlineLabel->setObjectName(QStringLiteral("online"));
    row->addWidget(m_onlineLabel);
    separator();
    m_versionLabel = text();
    m_versionLabel->setObjectName(QStringLiteral("version"));
    row->addWidget(m_versionLabel);
    separator();
    m_dateLabel = text();
    m_dateLabel->setObjectName(QStringLiteral("clock"));
    row->addWidget(m_dateLabel);

    // Drops the build part after the plus sign: "1.4.2+17" becomes "1.4.2", and a version without
    // a plus stays whole.
    m_version = QCoreApplication::applicationVersion().section(QLatin1Char('+'), 0, 0);
    m_unit = unitOf(context.store);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &CustomFooter::tick);
    m_timer->start();
    m_stream = context.network.connectivityStream();
    connect(m_stream.get(), &ConnectivityStream::online, this, [this](bool online) { m_online = online; });
    connect(&context.api.link(), &BackendLink::reachableChanged, this, &CustomFooter::redraw);
    // Fills the labels at once instead of after the first second. The labels, the unit and the
    // version must be set by now, since redraw uses them.
    tick();
}

CustomFooter::~CustomFooter()
{
    m_timer->stop();
}

bool CustomFooter::isOnline() const
{
    return m_online && m_context.api.link().reachable();
}

bool CustomFooter::isTicking() const
{
    return m_timer->isActive();
}

void CustomFooter::tick()
{
    // The text is stored so that a redraw between two ticks can reuse it.
    m_formattedDate = text::dateTime(m_context.now());
    redraw();
}

void CustomFooter::redraw()
{
    // The operator is read from the store at each redraw, so a change there shows within about a
    // second, unlike the unit, which is stored.
    m_user->setText(QStringLiteral("Usuário: ") + m_context.store.operatorName().value_or(QString()));
    m_unitLabel->setText(QStringLiteral("Unidade: ") + m_unit);
    const bool online = isOnline();
    m_wifiIcon->setPixmap(icons::icon(online ? icons::Kind::Wifi : icons::Kind::WifiOff, Qt::white, 18).pixmap(18, 18));
    m_onlineLabel->setText(online ? QStringLiteral("Online") : QStringLiteral("Ofline"));
    m_versionLabel->setText(QStringLiteral("Versão: ") + m_version);
    m_dateLabel->setText(m_formattedDate);
}

void CustomFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The leading FF is the alpha part, which this constructor ignores; the colour is opaque
    // either way.
    p.fillRect(rect(), QColor(0xFF02154B));
}

} // namespace brisqa
