#pragma once

#include <QList>
#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace brisqa {

// The frame shared by the client's titled dialogs: window title and accessible name, a minimum
// width, the usual margins and a bold title line (object name "title") at the top. Returns the
// dialog's layout for its content, `spacing` pixels apart.
QVBoxLayout *titledDialogLayout(QDialog *dialog, const QString &title, int minimumWidth, int spacing);

// A dialog's content that scrolls once it is taller than `maximumHeight` (object name
// "content", no frame), at least `minimumHeight` tall. The caller adds it to its layout.
QScrollArea *scrollingContent(QDialog *dialog, QWidget *content, int maximumHeight, int minimumHeight);

// One button of a dialog's button row.
struct DialogButton {
    QString text;
    QString objectName = {};      // none when empty
    const char *variant = "text"; // the theme variant; nullptr for a button its dialog styles itself
    bool isDefault = false;       // Enter presses it
};

// The row of buttons at the bottom of a dialog, right-aligned (centred with Qt::AlignHCenter),
// the buttons created on the dialog in the order given. With a default button, Enter presses
// it (or the button that has the focus); without one, no button takes Enter, which is left to
// the dialog's fields. The caller adds the row to its layout and connects the buttons.
struct DialogButtonRow {
    QHBoxLayout *layout;
    QList<QPushButton *> buttons;
};
DialogButtonRow dialogButtonRow(QDialog *dialog, const QList<DialogButton> &buttons,
                                Qt::Alignment alignment = Qt::AlignRight);

} // namespace brisqa
