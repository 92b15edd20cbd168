#pragma once

#include "live_feed.h"
#include "service.h"
#include "service_switches.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace localcore {

// An alias availability checker of one service: remembers the alias it was
// last given and answers on its live streams with pending, then whether
// that alias is available (well-formed and held by no account).
class AliasChecker : public std::enable_shared_from_this<AliasChecker> {
public:
    // Wire indices of the answers.
    enum Answer : int32_t { Pending = 0, Available = 1, Unavailable = 2, IoError = 3, ServerError = 4 };

    AliasChecker(std::shared_ptr<Service> service, ServiceSwitches& switches)
        : m_service(std::move(service)), m_switches(switches)
    {
    }

    void setAlias(std::string alias);
    // A stream that answers for the current alias now and for every later one
    // while the checker exists.
    void subscribe(const StreamSink::Ptr& sink);

private:
    void emit(StreamSink& sink);
    Answer check(const std::string& alias);

    std::shared_ptr<Service> m_service;
    ServiceSwitches& m_switches;
    std::mutex m_mutex;
    std::optional<std::string> m_alias;
    LiveFeed m_feed;
};

} // namespace localcore
