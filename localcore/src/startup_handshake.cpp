/*
 * Runs start-up as a chain of callbacks in which each request registers a handler for its answer,
 * posts a message and returns. The configuration answer leads to the provider request, and the
 * provider answer to the closing completer message. The pool job and the registered handlers hold
 * shared pointers to the handshake, which keep it alive between steps. A request that cannot be
 * posted ends the chain with a warning.
 */
#include "startup_handshake.h"

#include "core.h"
#include "native_message.h"

namespace localcore {

void StartupHandshake::start(Core& core, int64_t configurationToken, int64_t providersToken, int64_t completerId)
{
    // The constructor is private, so make_shared could not reach it. A shared pointer must own the
    // object before requestConfiguration() runs, because shared_from_this() relies on it.
    std::shared_ptr<StartupHandshake> handshake(new StartupHandshake(
        core, configurationToken, providersToken, completerId, core.takeDropNextHandshake()));
    core.pool().post([handshake] { handshake->requestConfiguration(); });
}

StartupHandshake::StartupHandshake(Core& core, int64_t configurationToken, int64_t providersToken,
                                   int64_t completerId, bool drop)
    : m_core(core),
      m_configurationToken(configurationToken),
      m_providersToken(providersToken),
      m_completerId(completerId),
      m_drop(drop)
{
}

bool StartupHandshake::postToApplication(const NativeMessage& message, const std::string& what)
{
    const int64_t port = m_core.host().requestPort();
    // Port 0 counts as no port, and nothing is posted to it.
    if (port == 0 || !m_core.host().post(port, message)) {
        m_core.warn("start-up: could not post " + what + " to the application (port " + std::to_string(port) + ")");
        return false;
    }
    return true;
}

bool StartupHandshake::postInitRequest(const char* function, int64_t token,
                                       void (StartupHandshake::*onAnswer)(const HostResponse&))
{
    const int64_t responseId = m_core.host().nextResponseId();
    // Registered before the request is posted, since the answer may arrive on another thread
    // before the post returns.
    m_core.host().expectResponse(responseId, [self = shared_from_this(), onAnswer](const HostResponse& response) {
        ((*self).*onAnswer)(response);
    });
    NativeMessage message;
    message.setRoot(message.array({
        message.array({message.string("init"), message.string(function)}),
        message.int64(token),
        message.int64(responseId),
    }));
    if (!postToApplication(message, std::string("\"") + function + "\"")) {
        // No answer can come for a request that was not delivered, so its handler is withdrawn.
        m_core.host().forgetResponse(responseId);
        return false;
    }
    return true;
}

void StartupHandshake::requestConfiguration()
{
    postInitRequest("getAppCfg", m_configurationToken, &StartupHandshake::onConfiguration);
}

void StartupHandshake::onConfiguration(const HostResponse& response)
{
    // Only the kind of the answer matters here; its value is not read.
    if (response.kind != HostResponse::Kind::I64) {
        m_core.warn("start-up: the configuration request failed");
        finish(false);
        return;
    }
    requestProviders();
}

void StartupHandshake::requestProviders()
{
    postInitRequest("initProviders", m_providersToken, &StartupHandshake::onProviders);
}

void StartupHandshake::onProviders(const HostResponse& response)
{
    if (response.kind != HostResponse::Kind::Void) {
        m_core.warn("start-up: the provider initialisation failed");
        finish(false);
        return;
    }
    // The drop switch takes effect only here, after both requests were answered properly, so a
    // dropped handshake still goes through the whole exchange.
    finish(!m_drop);
}

void StartupHandshake::finish(bool complete)
{
    NativeMessage message;
    if (complete) {
        message.setRoot(message.array({
            message.array({message.string("completer"), message.string("complete")}),
            message.array({message.int64(m_completerId), message.null()}),
        }));
    } else {
        message.setRoot(message.array({
            message.array({message.string("completer"), message.string("drop")}),
            message.int64(m_completerId),
        }));
    }
    postToApplication(message, complete ? "\"complete\"" : "\"drop\"");
}

} // namespace localcore
