#pragma once

#include "session.h"
#include "signin_ticket.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace localcore {

class ServiceHub;

// The core's data in one profile folder, all under <profile>/core/ (folders
// 0700, files 0600): account.db (the open account, contacts, settings) and
// profile.key (the key that encrypts the profile's secrets). The core log in
// <profile>/logs/ is not part of it and survives clearing.
class LocalProfile {
public:
    // The account database as App.state reports it (wire indices).
    enum class State : int32_t { PreSignin = 0, CorruptedDatabase = 1, Open = 2 };

    LocalProfile(std::filesystem::path folder, ServiceHub& hub) : m_folder(std::move(folder)), m_hub(hub) {}

    // Read from the files at first use, then kept up to date.
    State state();
    // The open session; null unless the state is Open.
    std::shared_ptr<Session> session();

    // Opens the ticket's account: a damaged database makes the state
    // CorruptedDatabase (nothing is wiped); the data of another account that
    // was here before is wiped first. Throws CallError for a ticket whose
    // server has no service.
    void open(const SigninTicket& ticket);
    // Removes <profile>/core/ (symbolic links are removed, never followed).
    void clearData();
    // Ends the session at the service, closes it and, with clear, removes
    // the data; the state is PreSignin afterwards (or stays
    // CorruptedDatabase when a damaged database is kept).
    void signout(bool clear);

    std::filesystem::path dataDir() const { return m_folder / "core"; }

private:
    void loadLocked();
    void clearLocked();
    void closeSessionLocked();
    Crypto::Key keyLocked(bool create);

    const std::filesystem::path m_folder;
    ServiceHub& m_hub;
    std::mutex m_mutex;
    bool m_loaded = false;
    State m_state = State::PreSignin;
    std::shared_ptr<Session> m_session;
};

} // namespace localcore
