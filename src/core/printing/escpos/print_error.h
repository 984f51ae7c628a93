#pragma once

#include "services/service_error.h"

namespace brisqa {

// A print that could not be made: a document that cannot be built (a width that does not add
// up, a text the printer cannot encode, a value that is not a number) or a spooler failure.
// displayText() is what the printing flows show after their own prefix.
class PrintError : public ServiceError
{
public:
    using ServiceError::ServiceError;
    virtual QString displayText() const { return message(); }
};

// A failure reported by the print spooler ("OpenPrint error, status: 0, error: 1801", ...).
class SpoolerError : public PrintError
{
public:
    using PrintError::PrintError;
    QString displayText() const override { return QStringLiteral("Exception: ") + message(); }
};

} // namespace brisqa
