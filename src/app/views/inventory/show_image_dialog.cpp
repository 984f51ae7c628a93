/*
 * Builds the large-picture dialog and hands it to the navigator, with dialog and picture sharing
 * one fixed size taken from the window at the moment of opening.
 */
#include "views/inventory/show_image_dialog.h"

#include "routes/navigator.h"
#include "widgets/network_image.h"

#include <QVBoxLayout>

namespace brisqa::inventory {

QDialog *showImageDialog(Navigator *navigator, const QString &url)
{
    // Callers must expect null: without a navigator there is no window to measure or to act as
    // parent.
    if (!navigator)
        return nullptr;
    QWidget *window = navigator->window();
    auto *dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("imageDialog"));
    dialog->setAccessibleName(QStringLiteral("Imagem do produto"));
    // Multiplied before the integer division: a 1280 by 720 window gives 1024 by 576.
    const QSize size(window->width() * 8 / 10, window->height() * 8 / 10);
    dialog->setFixedSize(size);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *image = new NetworkImage(size, QStringLiteral(":/assets/images/image_default.jpg"), dialog);
    image->setObjectName(QStringLiteral("image"));
    image->setUrl(QUrl(url));
    layout->addWidget(image);
    navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

} // namespace brisqa::inventory
