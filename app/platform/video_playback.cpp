#include "app/platform/video_playback.h"

#include <dlfcn.h>

namespace mervanta {

namespace {
void* g_library = nullptr;
} // namespace

bool VideoPlayback::ensureInitialized(QString* error)
{
    if (g_library)
        return true;
    for (const char* name : {"libmpv.so.2", "libmpv.so.1", "libmpv.so"}) {
        g_library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (g_library)
            return true;
    }
    if (error) {
        const char* text = dlerror();
        *error = text ? QString::fromLocal8Bit(text) : QStringLiteral("libmpv not found");
    }
    return false;
}

bool VideoPlayback::available()
{
    return g_library != nullptr;
}

} // namespace mervanta
