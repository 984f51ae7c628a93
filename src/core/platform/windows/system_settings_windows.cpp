/*
 * Builds the deployment file's path under the machine-wide ProgramData folder; an empty string
 * means that Windows could not supply the folder.
 */
#include "platform/system_settings.h"
#include "platform/windows/wide_text.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace brisqa::platform {

std::string systemDeploymentFile()
{
    PWSTR folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DEFAULT, nullptr, &folder))) {
        // The buffer has to be released after a failure too; CoTaskMemFree accepts null.
        CoTaskMemFree(folder);
        return {};
    }
    std::wstring path(folder);
    CoTaskMemFree(folder);
    path += L"\\Brisqa\\BrisqaPDV\\deployment.ini";
    return narrow(path);
}

} // namespace brisqa::platform
