/*
 * Builds the parts of a list screen and arranges them. The functions keep no state: each returns a
 * new widget or layout, and ownership passes to the parent given or to the layout's widget.
 * listScreenLayout() makes its own title through pageTitle(), while search fields and buttons are
 * made by the caller and handed in.
 */
#include "widgets/page_header.h"

#include "shell/theme.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

QLabel *pageTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-size: 30pt; font-weight: bold; color: #00374B;"));
    return title;
}

QLineEdit *searchField(QWidget *parent, int width, int height)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("search"));
    field->setPlaceholderText(QStringLiteral("Pesquisar"));
    field->setAccessibleName(QStringLiteral("Pesquisar"));
    field->addAction(icons::icon(icons::Kind::Search, QColor(0x75, 0x75, 0x75)), QLineEdit::LeadingPosition);
    // With the outer size fixed, the focus border can grow from 1 to 2 pixels without moving the
    // neighbours.
    field->setFixedSize(width, height);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9E9E9E; border-radius: 4px; padding: 0 8px; font-size: 12pt; }"
                                        "QLineEdit:focus { border: 2px solid #00374B; }"));
    return field;
}

QPushButton *outlinedButton(const QString &text, int width, int height, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    theme::setVariant(button, "outlined");
    button->setStyleSheet(QStringLiteral("QPushButton { color: #00374B; border: 1px solid #00374B; padding: 0 8px; font-weight: 600; }"
                                         "QPushButton:focus { border: 2px solid #00374B; }"));
    button->setFixedSize(width, height);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The screen must not have a layout yet, since Qt refuses a second one. The header widgets and the
// body become children of the screen.
QVBoxLayout *listScreenLayout(QWidget *screen, const QString &title, const QList<QWidget *> &headerRight, QWidget *body)
{
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(pageTitle(title, screen));
    // The stretch takes the spare width and so pushes the widgets after it to the right edge, in
    // list order.
    header->addStretch();
    for (QWidget *w : headerRight)
        header->addWidget(w);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    // Joining the header to the screen's layout is what gives its widgets the screen as parent.
    layout->addLayout(header);
    layout->addWidget(body, 1);
    return layout;
}

QWidget *rightAlignedCell(QWidget *content, int rightMargin)
{
    // Created without a parent, so the caller must place it somewhere that takes ownership. The
    // content becomes its child and is deleted with it.
    auto *cell = new QWidget;
    auto *line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, rightMargin, 0);
    line->addStretch();
    content->setParent(cell);
    line->addWidget(content);
    return cell;
}

} // namespace brisqa
