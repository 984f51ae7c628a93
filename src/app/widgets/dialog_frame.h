#pragma once

#include <QString>

class QDialog;
class QVBoxLayout;

namespace brisqa {

// The frame shared by the client's titled dialogs: window title and accessible name, a minimum
// width, the usual margins and a bold title line (object name "title") at the top. Returns the
// dialog's layout for its content, `spacing` pixels apart.
QVBoxLayout *titledDialogLayout(QDialog *dialog, const QString &title, int minimumWidth, int spacing);

} // namespace brisqa
