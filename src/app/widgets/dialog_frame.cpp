/*
 * Supplies the parts that dialogs share: a titled layout, a scroll area for long content and a row
 * of buttons. The layout is installed on the dialog at once, while the scroll area and the button
 * row are returned for the caller to place.
 */
#include "widgets/dialog_frame.h"

#include "shell/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace brisqa {

QVBoxLayout *titledDialogLayout(QDialog *dialog, const QString &title, int minimumWidth, int spacing)
{
    dialog->setWindowTitle(title);
    dialog->setAccessibleName(title);
    dialog->setMinimumWidth(minimumWidth);
    // This becomes the dialog's own layout, so the dialog must not have one yet.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(spacing);
    auto *label = new QLabel(title, dialog);
    label->setObjectName(QStringLiteral("title"));
    theme::setVariant(label, "dialogTitle");
    label->setWordWrap(true);
    layout->addWidget(label);
    return layout;
}

QScrollArea *scrollingContent(QDialog *dialog, QWidget *content, int maximumHeight, int minimumHeight)
{
    auto *scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("content"));
    // The scroll area takes ownership of the content from here on.
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(maximumHeight);
    scroll->setMinimumHeight(minimumHeight);
    return scroll;
}

DialogButtonRow dialogButtonRow(QDialog *dialog, const QList<DialogButton> &buttons, Qt::Alignment alignment)
{
    DialogButtonRow row{new QHBoxLayout, {}};
    // This is settled before the loop, because it affects each button. With a default among them,
    // the others keep autoDefault, so Enter presses the one that has the focus; with none, it is
    // switched off and Enter presses no button by itself.
    const bool withDefault = std::any_of(buttons.begin(), buttons.end(), [](const DialogButton &b) { return b.isDefault; });
    row.layout->addStretch();
    for (const DialogButton &b : buttons) {
        auto *button = new QPushButton(b.text, dialog);
        if (!b.objectName.isEmpty())
            button->setObjectName(b.objectName);
        if (b.variant)
            theme::setVariant(button, b.variant);
        if (b.isDefault)
            button->setDefault(true);
        else if (!withDefault)
            button->setAutoDefault(false);
        row.layout->addWidget(button);
        row.buttons << button;
    }
    // The leading stretch alone pushes the buttons to the right; a second one after them centres
    // the row.
    if (alignment & Qt::AlignHCenter)
        row.layout->addStretch();
    return row;
}

} // namespace brisqa
