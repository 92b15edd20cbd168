/*
 * Forwards host calls to exports of the core library through one process-wide object. Each
 * forwarding method gets its function from its own export member, giving it lookup() as the
 * resolver; lookup() in turn goes through handle(). The core library must have been loaded by the
 * entry point before the first call, or that call throws StateError.
 */
#include "api/transport/native_bindings.h"

#include "api/errors/library_load_error.h"
#include "api/errors/lookup_error.h"
#include "api/errors/state_error.h"
#include "api/transport/binding_entry_point.h"

#include <QFile>

#include <dlfcn.h>

namespace mervanta {

NativeBindings& NativeBindings::instance()
{
    // Allocated once and not deleted, so no destructor runs at process exit.
    static NativeBindings* bindings = new NativeBindings;
    return *bindings;
}

void* NativeBindings::handle()
{
    if (m_handle != nullptr) {
        return m_handle;
    }
    const CoreLibrary* library = BindingEntryPoint::instance().library();
    if (library == nullptr) {
        throw StateError(QStringLiteral("The core library bindings have not been initialised"));
    }
    // Clears any older error text, so that the text read below belongs to this dlopen call.
    dlerror();
    void* second = dlopen(QFile::encodeName(library->loadedPath()).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (second == nullptr) {
        const char* text = dlerror();
        throw LibraryLoadError(QStringLiteral("The loaded core library \"%1\" cannot be opened again: %2")
                                   .arg(library->loadedPath(), QString::fromLocal8Bit(text ? text : "unknown error")));
    }
    // Stored only after success: a failed attempt throws and the next call tries again.
    m_handle = second;
    return m_handle;
}

void* NativeBindings::lookup(const char* name)
{
    void* handle = instance().handle();
    dlerror();
    void* address = dlsym(handle, name);
    // A null address counts as missing even when the loader has no error to report; the text is
    // then "not found".
    if (address == nullptr) {
        const char* text = dlerror();
        throw LookupError(QStringLiteral("Failed to look up the export '%1': %2")
                              .arg(QString::fromLatin1(name), QString::fromLocal8Bit(text ? text : "not found")));
    }
    return address;
}

void NativeBindings::initPort(int64_t initPortBgToken, int64_t postMessageAddress, int64_t nativePort, bool isMain)
{
    m_initPort.get(&lookup)(initPortBgToken, postMessageAddress, nativePort, isMain);
}

void NativeBindings::appInit(int64_t appCfgToken, int64_t initProvidersToken, int64_t completerId)
{
    m_appInit.get(&lookup)(appCfgToken, initProvidersToken, completerId);
}

void NativeBindings::responseVoid(int64_t responseId)
{
    m_responseVoid.get(&lookup)(responseId);
}

void NativeBindings::responseI64(int64_t responseId, int64_t value)
{
    m_responseI64.get(&lookup)(responseId, value);
}

void NativeBindings::responseUtf8(int64_t responseId, const uint8_t* bytes, int64_t count)
{
    m_responseUtf8.get(&lookup)(responseId, bytes, count);
}

void NativeBindings::responseError(int64_t responseId)
{
    m_responseError.get(&lookup)(responseId);
}

} // namespace mervanta
