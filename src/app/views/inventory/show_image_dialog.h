#pragma once

#include <QDialog>
#include <QString>

namespace brisqa {
class Navigator;
}

namespace brisqa::inventory {

// A product's picture in large: a dialog 80% of the window's width and height showing the
// image at `url` (the default picture when it cannot be loaded). A tap outside closes it.
QDialog *showImageDialog(Navigator *navigator, const QString &url);

} // namespace brisqa::inventory
