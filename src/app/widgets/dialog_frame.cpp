#include "widgets/dialog_frame.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace brisqa {

QVBoxLayout *titledDialogLayout(QDialog *dialog, const QString &title, int minimumWidth, int spacing)
{
    dialog->setWindowTitle(title);
    dialog->setAccessibleName(title);
    dialog->setMinimumWidth(minimumWidth);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(spacing);
    auto *label = new QLabel(title, dialog);
    label->setObjectName(QStringLiteral("title"));
    label->setProperty("variant", QStringLiteral("dialogTitle"));
    label->setWordWrap(true);
    layout->addWidget(label);
    return layout;
}

} // namespace brisqa
