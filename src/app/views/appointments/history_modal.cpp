/*
 * Builds a scrolling dialog in which each history entry becomes a rich-text block, a footer with
 * user and time, and a divider line. The text blocks show no scroll bars of their own: each one
 * recomputes its height from its width when resized, so long content scrolls in the outer area.
 * Resources named by the HTML are answered locally and counted. The block and footer accessors
 * keep no lists but search the widget tree by type and object name.
 */
#include "views/appointments/history_modal.h"

#include "services/text_forms.h"
#include "widgets/dialog_frame.h"
#include "widgets/icons.h"

#include <QFrame>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brisqa {

HistoryText::HistoryText(const QString &html, QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("changes"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(2);
    setHtml(html);
    // Read back from the document so that the name holds no markup; it has to follow setHtml,
    // since the document is empty before that.
    setAccessibleName(document()->toPlainText().trimmed());
}

QVariant HistoryText::loadResource(int type, const QUrl &)
{
    // The base implementation is not called, so QTextBrowser's own file lookup never runs for
    // these names.
    ++m_refused;
    if (type == QTextDocument::ImageResource) {
        // An empty picture in its place rather than the "broken image" mark.
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    return {};
}

QSize HistoryText::sizeHint() const
{
    QTextDocument *doc = document();
    // The 520 stands in while the viewport has no width. Height depends on wrapping, so the
    // document must be given this width before its size is read. The fraction is cut and 4 pixels
    // added: a document 36.5 high gives 40.
    const qreal width = viewport()->width() > 0 ? viewport()->width() : 520;
    if (doc->textWidth() != width)
        doc->setTextWidth(width);
    return QSize(int(width), int(doc->size().height()) + 4);
}

void HistoryText::resizeEvent(QResizeEvent *e)
{
    QTextBrowser::resizeEvent(e);
    const int h = sizeHint().height();
    // setFixedHeight causes another resize event. With the width unchanged the second pass
    // computes the same height, and this check ends the recursion.
    if (h != height())
        setFixedHeight(h);
}

HistoryModal::HistoryModal(const QList<AppoitmentModel> &entries, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("historyModal"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("Informações do Histórico"), 600, 10);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(8);
    for (const AppoitmentModel &e : entries) {
        rows->addWidget(new HistoryText(e.changesToText.value_or(QString()), list));
        auto *footer = new QHBoxLayout;
        footer->setSpacing(6);
        auto iconLabel = [list](icons::Kind kind) {
            auto *l = new QLabel(list);
            l->setPixmap(icons::icon(kind, QColor(0x61, 0x61, 0x61), 18).pixmap(18, 18));
            return l;
        };
        auto *user = new QLabel(e.userName.value_or(QString()), list);
        user->setObjectName(QStringLiteral("userName"));
        user->setTextFormat(Qt::PlainText);
        // An invalid time still gets its empty label, so that every row has both labels and
        // footers() can pair them by index.
        auto *when = new QLabel(e.createdAt.isValid() ? text::dateTime(e.createdAt) : QString(), list);
        when->setObjectName(QStringLiteral("createdAt"));
        footer->addWidget(iconLabel(icons::Kind::Person));
        footer->addWidget(user);
        footer->addSpacing(16);
        footer->addWidget(iconLabel(icons::Kind::Calendar));
        footer->addWidget(when);
        footer->addStretch();
        rows->addLayout(footer);
        auto *divider = new QFrame(list);
        divider->setFixedHeight(2);
        divider->setStyleSheet(QStringLiteral("background: #BDBDBD;"));
        rows->addWidget(divider);
    }
    rows->addStretch();
    scroll->setWidget(list);
    // One entry asks for 110 pixels and four for 380; five would need 470 and are held at 420,
    // beyond which the list scrolls.
    scroll->setMinimumHeight(qMin(420, 90 * int(entries.size()) + 20));
    layout->addWidget(scroll, 1);
    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("Fechar"), QStringLiteral("close")}});
    connect(row.buttons[0], &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(row.layout);
}

QList<HistoryText *> HistoryModal::texts() const
{
    return findChildren<HistoryText *>();
}

QStringList HistoryModal::footers() const
{
    QStringList out;
    const QList<QLabel *> users = findChildren<QLabel *>(QStringLiteral("userName"));
    const QList<QLabel *> whens = findChildren<QLabel *>(QStringLiteral("createdAt"));
    // Both lists come in creation order, one label of each name per entry, so equal indexes belong
    // to the same row.
    for (qsizetype i = 0; i < users.size() && i < whens.size(); ++i)
        out << users.at(i)->text() + QStringLiteral(" | ") + whens.at(i)->text();
    return out;
}

} // namespace brisqa
