#include "widgets/page_header.h"

#include "shell/theme.h"
#include "widgets/icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

} // namespace brisqa
