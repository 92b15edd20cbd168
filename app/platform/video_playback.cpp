#include "app/platform/video_playback.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace mervanta {

namespace {

QString g_path;
void* g_library = nullptr;
bool g_hidden = false;

// The folders the dynamic loader searches on this platform, after the
// user's LD_LIBRARY_PATH.
QStringList searchFolders()
{
    QStringList folders = qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Relative entries would search the working folder: never used.
    folders.removeIf([](const QString& folder) { return QDir::isRelativePath(folder); });
    folders << QStringLiteral("/usr/lib/x86_64-linux-gnu") << QStringLiteral("/lib/x86_64-linux-gnu")
            << QStringLiteral("/usr/lib/aarch64-linux-gnu") << QStringLiteral("/usr/local/lib")
            << QStringLiteral("/usr/lib64") << QStringLiteral("/usr/lib") << QStringLiteral("/lib");
    return folders;
}

} // namespace

bool VideoPlayback::ensureInitialized(QString* error)
{
    if (g_hidden) {
        if (error)
            *error = QStringLiteral("libmpv not found");
        return false;
    }
    if (!g_path.isEmpty())
        return true;
    for (const QString& folder : searchFolders()) {
        for (const char* name : {"libmpv.so.2", "libmpv.so.1"}) {
            const QFileInfo file(QDir(folder).filePath(QString::fromLatin1(name)));
            if (file.exists()) {
                g_path = file.absoluteFilePath();
                return true;
            }
        }
    }
    if (error)
        *error = QStringLiteral("libmpv not found");
    return false;
}

bool VideoPlayback::available()
{
    return !g_path.isEmpty();
}

QString VideoPlayback::libraryPath()
{
    return g_path;
}

void VideoPlayback::hideForTest()
{
    g_hidden = true;
    g_path.clear();
}

void* VideoPlayback::load(QString* error)
{
    if (g_hidden) {
        ensureInitialized(error);
        return nullptr;
    }
    if (g_library || !ensureInitialized(error))
        return g_library;
    g_library = dlopen(QFile::encodeName(g_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!g_library && error) {
        const char* text = dlerror();
        *error = text ? QString::fromLocal8Bit(text) : QStringLiteral("libmpv could not be loaded");
    }
    return g_library;
}

} // namespace mervanta
