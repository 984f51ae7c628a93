#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace brisqa::test {

// Draws a screen or dialog into /tmp/brisqa-look/<name>.png for a look at it; a window is laid
// out first at the size the client opens with.
inline void renderForLook(QWidget *w, const QString &name)
{
    if (w->isWindow())
        w->resize(1280, 800);
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral("/tmp/brisqa-look"));
    w->grab().save(QStringLiteral("/tmp/brisqa-look/") + name + QStringLiteral(".png"));
}

} // namespace brisqa::test
