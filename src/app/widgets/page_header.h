#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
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

} // namespace brisqa
