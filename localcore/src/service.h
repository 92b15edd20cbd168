#pragma once

#include "crypto.h"
#include "live_feed.h"
#include "onboard_outcome.h"
#include "rgba_image.h"
#include "server_address.h"
#include "set_alias_outcome.h"
#include "service_account.h"
#include "signin_ticket.h"
#include "sqlite_database.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace localcore {

// The service of one server address: its accounts with their aliases, password
// hashes (Argon2id, never the password) and current session, kept in
// <service root>/<address folder>/service.db and shared by every profile (and
// every process) that talks to that address.
//
// One session per account: each successful sign-in or sign-up issues a new
// session secret, which ends the account's previous session wherever it was
// opened. Only a hash of the secret is stored.
class Service {
public:
    struct Signup {
        std::string firstName;
        std::string lastName;
        std::optional<std::string> email;
        std::optional<std::string> username;
        std::string password;
        std::optional<std::string> inviteCode;
    };
    struct SigninResult {
        OnboardOutcome outcome = OnboardOutcome::ServerError;
        std::optional<SigninTicket> ticket;
    };

    // Opens (or makes) the service's folder and database. Throws on failure.
    Service(ServerAddress address, const std::filesystem::path& folder);

    const ServerAddress& address() const { return m_address; }
    // Topics: "session:<uid>" when an account's session changes,
    // "account:<uid>" when its aliases or profile change.
    LiveFeed& feed() { return m_feed; }

    // Malformed identifiers, a missing identifier or an empty password give
    // serverError (the request is refused as a whole); a taken user name or
    // e-mail alias gives identifierTaken.
    SigninResult signup(const Signup& request);
    // By user name or e-mail alias; an unknown alias or a wrong password gives
    // invalidCredentials.
    SigninResult signin(const std::string& alias, const std::string& password);
    // Signs in the account of the e-mail alias, making it when there is none,
    // when the token equals the accepted one; anything else gives
    // invalidCredentials. Accounts made this way have no password.
    SigninResult signinWithToken(const std::string& email, const std::string& token,
                                 const std::optional<std::string>& acceptedToken);
    // Records a reset request for the account of the alias (success), or
    // answers invalidCredentials for an unknown alias.
    OnboardOutcome resetPassword(const std::string& alias);

    // True when an account has this user name or e-mail alias (normalised).
    bool isAliasTaken(const std::string& normalizedAlias);
    std::optional<ServiceAccount> account(const Uuid& uid);
    std::optional<ServiceAccount> findByAlias(const std::string& normalizedAlias);

    // Sets the account's user name (email false) or e-mail alias once:
    // invalidAlias for an absent or malformed alias (of the other kind, too),
    // alreadySet when the account has one, conflict when another account
    // holds it, success otherwise.
    SetAliasOutcome setAlias(const Uuid& account, bool email, const std::optional<std::string>& alias);
    // Replaces the account's profile.
    void setProfile(const Uuid& account, const std::optional<std::string>& display,
                    const std::optional<std::string>& other, const std::optional<Uuid>& picture);
    // The pictures uploaded to the service, by the id of the attachment that
    // holds them (profile pictures name theirs).
    void storePicture(const Uuid& id, const RgbaImage& image);
    std::optional<RgbaImage> picture(const Uuid& id);

    bool isSessionCurrent(const Uuid& account, const std::string& session);
    // The directory's public key of an account, for what is sealed to it;
    // only the account's current session publishes one (false otherwise).
    bool publishKey(const Uuid& account, const std::string& session, const Crypto::Key& publicKey);
    std::optional<Crypto::Key> publicKey(const Uuid& account);
    // Ends the session when it is still the account's current one.
    void endSession(const Uuid& account, const std::string& session);

    // Benchmarks: `count` directory users "Person <i>" with the user names
    // "<prefix><i>", without passwords, made in one transaction; their uids
    // in order.
    std::vector<Uuid> addDirectoryUsers(const std::string& prefix, int64_t count);

    // True when another connection changed the database since the last call.
    bool changedElsewhere();

private:
    // A new account with a new session; identifierTaken when an alias was
    // taken meanwhile.
    SigninResult createAccount(const std::string& firstName, const std::string& lastName,
                               const std::optional<std::string>& username, const std::optional<std::string>& email,
                               const std::optional<std::string>& passwordHash);
    SigninResult issueSession(const Uuid& account);
    std::optional<ServiceAccount> readAccount(SqliteStatement& statement);

    const ServerAddress m_address;
    std::mutex m_mutex;
    std::unique_ptr<SqliteDatabase> m_db;
    LiveFeed m_feed;
    int64_t m_dataVersion = 0;
};

} // namespace localcore
