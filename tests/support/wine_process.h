#pragma once

// Programs of the Windows build (build/windows-platform) run under Wine, for the tests that
// check the Windows platform layer. Available where the build defines BRISQA_WINE (tests that
// call brisqa_wine_test, where the cross compiler and Wine are installed).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace brisqa::testing {

struct WineRun
{
    int exitCode = -1;
    QByteArray output; // standard output, as the program wrote it
};

// Empty when Windows programs can be run here; otherwise why not, for QSKIP.
inline QString wineUnavailable()
{
#ifndef BRISQA_WINE
    return QStringLiteral("MinGW-w64 or Wine is not installed: the Windows platform layer is not run");
#else
    QFile reason(QStringLiteral(BRISQA_WINE_PREFIX ".unusable"));
    if (reason.open(QIODevice::ReadOnly))
        return QString::fromUtf8(reason.readAll()).trimmed();
    return QString();
#endif
}

// A file of the Windows build.
inline QString windowsBuildFile(const QString &name)
{
#ifdef BRISQA_WINDOWS_BUILD_DIR
    return QStringLiteral(BRISQA_WINDOWS_BUILD_DIR "/") + name;
#else
    return name;
#endif
}

// The Windows form of a local path, on Wine's drive Z: (the whole file system).
inline QString windowsPath(const QString &path)
{
    return QStringLiteral("Z:") + QDir::toNativeSeparators(QDir::cleanPath(path)).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Runs a program of the Windows build under Wine in the build folder's prefix.
inline WineRun runUnderWine(const QString &program, const QStringList &arguments)
{
#ifndef BRISQA_WINE
    Q_UNUSED(program)
    Q_UNUSED(arguments)
    return {};
#else
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), QStringLiteral(BRISQA_WINE_PREFIX));
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRISQA_WINE), QStringList{windowsBuildFile(program)} + arguments);
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QByteArrayLiteral("timed out")};
    }
    return {p.exitCode(), p.readAllStandardOutput()};
#endif
}

} // namespace brisqa::testing
