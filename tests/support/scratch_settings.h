#pragma once

#include <QSettings>
#include <QTemporaryDir>

namespace brisqa::test {

// While it lives, the user's settings (where the client keeps its window's geometry) are read
// from and written to a folder of its own: no test sees another's window, nor the user's.
struct ScratchUserSettings {
    ScratchUserSettings() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path()); }
    QTemporaryDir dir;
};

} // namespace brisqa::test
