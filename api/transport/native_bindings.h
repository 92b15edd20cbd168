#pragma once

#include "api/transport/core_export.h"
#include "messaging_abi.h"

#include <cstdint>

namespace mervanta {

// The host exports of the reverse request channel and the start-up, looked
// up by name at their first use in a second handle to the core library. The
// second handle opens the module that is already loaded (by its loaded path,
// without loading anything), never another copy.
class NativeBindings {
public:
    static NativeBindings& instance();

    void initPort(int64_t initPortBgToken, int64_t postMessageAddress, int64_t nativePort, bool isMain);
    void appInit(int64_t appCfgToken, int64_t initProvidersToken, int64_t completerId);
    void responseVoid(int64_t responseId);
    void responseI64(int64_t responseId, int64_t value);
    void responseUtf8(int64_t responseId, const uint8_t* bytes, int64_t count);
    void responseError(int64_t responseId);

    // The second handle (opened at first use); throws when the core library
    // is not loaded in this process.
    void* handle();

private:
    NativeBindings() = default;
    static void* lookup(const char* name);

    void* m_handle = nullptr;
    CoreExport<messaging_host_init_port_fn> m_initPort{"messaging_host_init_port"};
    CoreExport<messaging_host_app_init_fn> m_appInit{"messaging_host_app_init"};
    CoreExport<messaging_host_response_void_fn> m_responseVoid{"messaging_host_response_void"};
    CoreExport<messaging_host_response_i64_fn> m_responseI64{"messaging_host_response_i64"};
    CoreExport<messaging_host_response_utf8_fn> m_responseUtf8{"messaging_host_response_utf8"};
    CoreExport<messaging_host_response_error_fn> m_responseError{"messaging_host_response_error"};
};

} // namespace mervanta
