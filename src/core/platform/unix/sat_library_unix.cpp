/*
 * Opens a shared library with the dynamic loader and looks up its symbols by name. The object that
 * load returns owns the handle and closes it when destroyed, so addresses taken from the library
 * must not be used after that.
 */
#include "platform/sat_library.h"

#include <dlfcn.h>

namespace brisqa::platform {

namespace {

class DlSatLibrary final : public SatLibrary
{
public:
    explicit DlSatLibrary(void *handle) : m_handle(handle) {}
    ~DlSatLibrary() override { dlclose(m_handle); }

private:
    void *symbol(const char *name) override
    {
        // Clears an earlier error, so that the text read below belongs to this lookup.
        dlerror();
        void *fn = dlsym(m_handle, name);
        if (!fn) {
            const char *error = dlerror();
            throw SatLibraryError(error ? error : std::string("undefined symbol: ") + name);
        }
        return fn;
    }

    void *m_handle;
};

} // namespace

const char *SatLibrary::fileSuffix()
{
    return ".so";
}

std::unique_ptr<SatLibrary> SatLibrary::load(const std::string &path)
{
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *error = dlerror();
        throw SatLibraryError(error ? error : "dlopen failed");
    }
    return std::make_unique<DlSatLibrary>(handle);
}

} // namespace brisqa::platform
