#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace localcore {

// Test switches of the service side, set through the control channel: forced
// outcomes of the service's requests, the accepted identity token, a
// database found damaged at the next App.open, and log extractions whose
// stream stays open after the last item.
class ServiceSwitches {
public:
    // The next `times` requests of the operation (times < 0: every one from
    // now on) answer with the named outcome. Throws std::invalid_argument for
    // an operation or outcome name that has no forced form.
    void forceOutcome(const std::string& operation, const std::string& outcome, int64_t times);
    // The forced outcome for this request of the operation, if one is armed.
    std::optional<std::string> takeOutcome(const std::string& operation);

    void setAcceptedIdentityToken(std::optional<std::string> token);
    std::optional<std::string> acceptedIdentityToken() const;

    void setCorruptNextOpen(bool corrupt);
    bool takeCorruptNextOpen();

    void setExtractLogsStaysOpen(bool staysOpen);
    bool extractLogsStaysOpen() const;

    void clear();

private:
    struct Forced {
        std::string outcome;
        int64_t remaining;
    };

    mutable std::mutex m_mutex;
    std::map<std::string, Forced> m_forced;
    std::optional<std::string> m_acceptedIdentityToken;
    bool m_corruptNextOpen = false;
    bool m_extractLogsStaysOpen = false;
};

} // namespace localcore
