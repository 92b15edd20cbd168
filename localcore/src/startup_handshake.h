#pragma once

#include "host_response.h"

#include <cstdint>
#include <memory>
#include <string>

namespace localcore {

class Core;
class NativeMessage;

// The application-initialisation handshake, run on worker threads:
//  1. [["init","getAppCfg"], cfgToken, rid1], then wait for the i64 answer;
//  2. [["init","initProviders"], providersToken, rid2], then wait for the
//     void answer;
//  3. [["completer","complete"], [completerId, null]] — or, when an answer
//     was an error (or the test switch asks for it),
//     [["completer","drop"], completerId].
// Waiting never blocks a thread: each answer schedules the next step.
class StartupHandshake : public std::enable_shared_from_this<StartupHandshake> {
public:
    static void start(Core& core, int64_t configurationToken, int64_t providersToken, int64_t completerId);

private:
    StartupHandshake(Core& core, int64_t configurationToken, int64_t providersToken, int64_t completerId, bool drop);

    void requestConfiguration();
    void onConfiguration(const HostResponse& response);
    void requestProviders();
    void onProviders(const HostResponse& response);
    void finish(bool complete);

    // Posts an init request with a fresh response id; false when it could not
    // be delivered.
    bool postInitRequest(const char* function, int64_t token,
                         void (StartupHandshake::*onAnswer)(const HostResponse&));
    bool postToApplication(const NativeMessage& message, const std::string& what);

    Core& m_core;
    const int64_t m_configurationToken;
    const int64_t m_providersToken;
    const int64_t m_completerId;
    const bool m_drop;
};

} // namespace localcore
