/*
 * Builds the deployment file's path under a configuration directory that the build can override.
 */
#include "platform/system_settings.h"

#ifndef BRISQA_SYSCONFDIR
#define BRISQA_SYSCONFDIR "/etc"
#endif

namespace brisqa::platform {

std::string systemDeploymentFile()
{
    return std::string(BRISQA_SYSCONFDIR) + "/brisqa-pdv/deployment.ini";
}

} // namespace brisqa::platform
