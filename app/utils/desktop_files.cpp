/*
 * Chooses which file-handling layer the application uses and names the outcomes of opening a file.
 * instance() looks at the installed pointer on each call, so install() takes effect from the next
 * call.
 */
#include "app/utils/desktop_files.h"

#include "app/utils/xdg_desktop_files.h"

namespace mervanta {

namespace {
// Not owned: the installed object must outlive its use, or be replaced by nullptr first.
DesktopFiles* g_installed = nullptr;
} // namespace

QString DesktopFiles::OpenResult::typeName() const
{
    switch (type) {
    case Type::done:
        return QStringLiteral("done");
    case Type::fileNotFound:
        return QStringLiteral("fileNotFound");
    case Type::noAppToOpen:
        return QStringLiteral("noAppToOpen");
    case Type::permissionDenied:
        return QStringLiteral("permissionDenied");
    case Type::error:
        break;
    }
    return QStringLiteral("error");
}

DesktopFiles& DesktopFiles::instance()
{
    if (g_installed != nullptr) {
        return *g_installed;
    }
    static XdgDesktopFiles platform;
    return platform;
}

void DesktopFiles::install(DesktopFiles* files)
{
    g_installed = files;
}

} // namespace mervanta
