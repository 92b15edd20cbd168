/*
 * Finds and opens the core library, then resolves its exports by name. load tries the override
 * folder, then the executable's folder, then the system search, and records each rejected place in
 * a debug text that goes into the load error or stays with the loaded object. Symbol lookups use
 * the handle that load obtained.
 */
#include "api/transport/core_library.h"

#include "api/errors/library_load_error.h"
#include "api/errors/lookup_error.h"
#include "messaging_abi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>

namespace mervanta {

namespace {
// dlerror clears the message as it returns it, so call this once per failure.
QString lastDlError()
{
    const char* text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

QString executableDir()
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // The canonical path follows the /proc/self/exe link to the real program; without that step
    // the folder would be /proc/self.
    return QFileInfo(self.canonicalFilePath()).absolutePath();
}
} // namespace

CoreLibrary::SearchInputs CoreLibrary::defaultInputs()
{
    return {qEnvironmentVariable("MESSAGING_CORE_DIR"), executableDir(),
            QString::fromLatin1(MESSAGING_LIBRARY_FILE_NAME)};
}

std::unique_ptr<CoreLibrary> CoreLibrary::load(const SearchInputs& inputs)
{
    QStringList tried;
    QString candidate;
    QString how;

    if (!inputs.overrideDir.isEmpty()) {
        if (QDir::isRelativePath(inputs.overrideDir)) {
            // A relative folder would be resolved against the working directory.
            tried << QStringLiteral("MESSAGING_CORE_DIR \"%1\" ignored: not an absolute path").arg(inputs.overrideDir);
        } else {
            // With the folder "/opt/core" and the file name "core.so" this gives
            // "/opt/core/core.so". If that file exists, the executable's folder is not tried;
            // otherwise the path goes into the tried list.
            const QString path = QDir(inputs.overrideDir).absoluteFilePath(inputs.fileName);
            if (QFileInfo(path).isFile()) {
                candidate = path;
                how = QStringLiteral("by full path from MESSAGING_CORE_DIR");
            } else {
                tried << QStringLiteral("%1 (MESSAGING_CORE_DIR): no such file").arg(path);
            }
        }
    }
    if (candidate.isEmpty() && !inputs.executableDir.isEmpty() && !QDir::isRelativePath(inputs.executableDir)) {
        const QString path = QDir(inputs.executableDir).absoluteFilePath(inputs.fileName);
        if (QFileInfo(path).isFile()) {
            candidate = path;
            how = QStringLiteral("by full path from the executable's folder");
        } else {
            tried << QStringLiteral("%1 (executable's folder): no such file").arg(path);
        }
    }

    // A name without a slash makes dlopen search the system's library locations, whereas a full
    // path opens exactly that file.
    const QByteArray target = candidate.isEmpty() ? inputs.fileName.toLocal8Bit() : QFile::encodeName(candidate);
    if (candidate.isEmpty()) {
        how = QStringLiteral("by plain file name through the system's library search");
    }
    dlerror();
    // RTLD_NOW makes unresolved function references fail here and not at a later call; RTLD_LOCAL
    // keeps the library's symbols out of the lookups of libraries loaded afterwards.
    void* handle = dlopen(target.constData(), RTLD_NOW | RTLD_LOCAL);
    QString debug = QStringLiteral("Opened \"%1\" %2").arg(QString::fromLocal8Bit(target), how);
    if (!tried.isEmpty()) {
        debug += QStringLiteral("; tried first: ") + tried.join(QStringLiteral("; "));
    }
    if (handle == nullptr) {
        throw LibraryLoadError(QStringLiteral("Could not load the core library: %1 (%2)").arg(lastDlError(), debug));
    }

    QString loadedPath = candidate;
    link_map* map = nullptr;
    // The link map tells which file the loader really opened, which matters most after a
    // plain-name search, where candidate is empty. If it gives no name, candidate is kept.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr && map->l_name[0] != 0) {
        loadedPath = QString::fromLocal8Bit(map->l_name);
    }
    if (loadedPath != candidate) {
        debug += QStringLiteral("; resolved to \"%1\"").arg(loadedPath);
    }
    return std::unique_ptr<CoreLibrary>(new CoreLibrary(handle, loadedPath, debug));
}

CoreLibrary::CoreLibrary(void* handle, QString loadedPath, QString debugText)
    : m_handle(handle), m_loadedPath(std::move(loadedPath)), m_debugText(std::move(debugText))
{
}

CoreLibrary::~CoreLibrary()
{
    // The library is never unloaded: its threads may still be running.
}

void* CoreLibrary::symbol(const char* name) const
{
    // Clears any older error, so that the text in the exception belongs to this lookup. An export
    // whose address is null counts as missing as well, with "unknown error" as its text.
    dlerror();
    void* address = dlsym(m_handle, name);
    if (address == nullptr) {
        throw LookupError(QStringLiteral("Failed to look up the export '%1': %2")
                              .arg(QString::fromLatin1(name), lastDlError()));
    }
    return address;
}

} // namespace mervanta
