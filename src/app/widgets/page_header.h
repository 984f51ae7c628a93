#pragma once

#include <QString>

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace brisqa {

// The pieces of a list screen's header row.

// The screen's title: 30-point bold, in the brand colour (object name "title").
QLabel *pageTitle(const QString &text, QWidget *parent);

// The outlined search field with a magnifier in front and the hint "Pesquisar" (object name
// "search"), `width` x `height`.
QLineEdit *searchField(QWidget *parent, int width, int height = 45);

// An outlined button with text in the brand colour, `width` x `height`.
QPushButton *outlinedButton(const QString &text, int width, int height, QWidget *parent);

// The layout of a list screen: the title on the left and `headerRight` on the right of the
// header row, then `body` taking the rest. Returns the screen's layout.
QVBoxLayout *listScreenLayout(QWidget *screen, const QString &title, const QList<QWidget *> &headerRight, QWidget *body);

// A table cell holding `content` on its right, `rightMargin` pixels from the edge.
QWidget *rightAlignedCell(QWidget *content, int rightMargin = 8);

} // namespace brisqa
