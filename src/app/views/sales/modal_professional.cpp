/*
 * Shows the professionals the service returns as photo tiles and reports the one tapped. The
 * constructor lays out an empty tile area and starts the fetch at once; when the list comes it is
 * kept in m_all, the tiles are built from it and loaded() goes out. A tap closes the dialog and
 * then runs the callback, while "Fechar" closes it without running the callback.
 */
#include "views/sales/modal_professional.h"

#include "widgets/dialog_frame.h"
#include "shell/app_context.h"
#include "routes/async_apply.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "widgets/flow_layout.h"
#include "widgets/network_image.h"
#include "widgets/tap_frame.h"
#include "services/api_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoroTask>

namespace brisqa {

namespace {
constexpr int kPicture = 100;
} // namespace

ModalProfessional::ModalProfessional(AppContext &context, Callback onChosen, QWidget *parent)
    : QDialog(parent), m_context(context), m_onChosen(std::move(onChosen))
{
    setObjectName(QStringLiteral("professionalPicker"));
    setAccessibleName(QStringLiteral("SELECIONE O(A) PROFISSIONAL"));
    setFixedSize(1050, 750);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("SELECIONE O(A) PROFISSIONAL"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    layout->addWidget(title);
    // Made without a parent because QScrollArea::setWidget takes ownership of it.
    m_tilesHost = new QWidget;
    m_flow = new FlowLayout(m_tilesHost, 16);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_tilesHost);
    // Lets the scroll area set the host's width, which the flow needs to wrap its tiles to the
    // dialog.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll, 1);
    const DialogButtonRow buttons = dialogButtonRow(this, {{QStringLiteral("Fechar"), QStringLiteral("close"), nullptr}});
    QPushButton *close = buttons.buttons[0];
    close->setMinimumHeight(40);
    close->setStyleSheet(QStringLiteral("QPushButton { background: #9E9E9E; color: white; border: none; border-radius: 4px; padding: 0 20px; }"));
    layout->addLayout(buttons.layout);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last: buildTiles fills m_flow, so the layout has to exist before a list can arrive.
    fetchProfissionals();
}

// Needs context.navigator, which is used here without a check.
ModalProfessional *ModalProfessional::open(AppContext &context, Callback onChosen)
{
    auto *dialog = new ModalProfessional(context, std::move(onChosen), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

void ModalProfessional::fetchProfissionals()
{
    ApiService &api = m_context.api;
    applyWhenLoaded<Listed<Professional>>(this, api.orKept(api.getProfessionals(), KeptLists::List::Professionals),
                                          [this](Listed<Professional> all) {
        m_all = std::move(all.rows);
        buildTiles();
        // Sent once the tiles are built, so a listener can read tiles() right away.
        emit loaded();
    }, "Professionals could not be loaded");
}

void ModalProfessional::buildTiles()
{
    // Empties the flow first, so that another fetch replaces the tiles instead of adding to them.
    // Taking an item out of a layout frees neither the item nor its widget, hence the two deletes.
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QWidget *window = m_context.navigator ? m_context.navigator->window() : parentWidget();
    // A fifth of the window less 100, but at least 120: a window 1920 wide gives 284, while one
    // 1050 wide would give 110 and so gets 120. With no window at all, 1050 is assumed.
    const int width = qMax(kPicture + 20, (window ? window->width() : 1050) / 5 - 100);
    for (const Professional &p : m_all) {
        auto *tile = new TapFrame(m_tilesHost);
        tile->setObjectName(QStringLiteral("tile"));
        tile->setKeyboardTap(p.name.value_or(QString()));
        tile->setStyleSheet(QStringLiteral("#tile:focus { background: #E3F2FD; border-radius: 6px; }"));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setFixedWidth(width);
        auto *column = new QVBoxLayout(tile);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto *picture = new NetworkImage(QSize(kPicture, kPicture), QStringLiteral(":/assets/images/avatar-default.jpg"), tile);
        picture->setObjectName(QStringLiteral("avatar"));
        picture->setMask(QRegion(0, 0, kPicture, kPicture, QRegion::Ellipse));
        picture->setUrl(QUrl(p.avatarUrl.value_or(QString())));
        column->addWidget(picture, 0, Qt::AlignHCenter);
        auto *name = new QLabel(p.name.value_or(QString()), tile);
        name->setObjectName(QStringLiteral("name"));
        name->setAlignment(Qt::AlignHCenter);
        name->setWordWrap(true);
        column->addWidget(name);
        // The tap handler holds copies, so it does not depend on m_all, which the next fetch
        // replaces. A missing id is handed over as 0.
        const qint64 id = p.id.value_or(0);
        const QString chosenName = p.name.value_or(QString());
        const QString avatar = p.avatarUrl.value_or(QString());
        connect(tile, &TapFrame::tapped, this, [this, id, chosenName, avatar] {
            // Copied to a local so that the call after accept() does not go through the member of
            // a dialog that has just closed. An empty callback is allowed.
            const Callback callback = m_onChosen;
            accept();
            if (callback)
                callback(id, chosenName, avatar);
        });
        m_flow->addWidget(tile);
    }
}

// The tiles come in the order of m_all. The pointers are good until the next buildTiles, which
// deletes the tiles.
QList<QWidget *> ModalProfessional::tiles() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_flow->count(); ++i)
        out << m_flow->itemAt(i)->widget();
    return out;
}

} // namespace brisqa
