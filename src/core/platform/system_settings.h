#pragma once

#include <string>

namespace brisqa::platform {

// The machine-wide deployment settings file of an installed client (UTF-8 path): on Linux
// /etc/brisqa-pdv/deployment.ini (the package's configuration folder), on Windows
// deployment.ini in the program data folder (ProgramData\Brisqa\BrisqaPDV). Both are writable
// by administrators only. Empty when the folder cannot be found.
std::string systemDeploymentFile();

} // namespace brisqa::platform
