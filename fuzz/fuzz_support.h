// Shared by the fuzz targets: the Qt application object some readers expect, made once, and
// the input as Qt bytes without a copy.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace brisqa::fuzz {

// Creates the QCoreApplication once and silences Qt's diagnostics: a reader that warns about
// a bad input would otherwise print for most inputs and slow the run down.
inline void startQt()
{
    static int argc = 1;
    static char name[] = "brisqa-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Stops the run as a finding when a property of the reader does not hold.
#define BRISQA_FUZZ_CHECK(condition)                                                              \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);   \
            abort();                                                                              \
        }                                                                                         \
    } while (false)

} // namespace brisqa::fuzz

#define BRISQA_FUZZ_INIT                                                                          \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                          \
    {                                                                                             \
        brisqa::fuzz::startQt();                                                                  \
        return 0;                                                                                 \
    }
