/*
 * Keeps the accounts, sessions, pictures and public keys of one server address in an SQLite file.
 * Sign-up and both kinds of sign-in end in issueSession(), which hands the caller a random session
 * string and stores its hash. An account row has room for one such hash, so a new sign-in replaces
 * the session before it. Database work runs under m_mutex; password hashing and the notices on
 * m_feed ("session:" or "account:" plus the uid) happen after the lock is released.
 */
#include "service.h"

#include "alias_rules.h"
#include "core_paths.h"
#include "crypto.h"
#include "sqlite_error.h"
#include "wall_clock.h"

#include <chrono>
#include <fstream>
#include <sqlite3.h>

namespace localcore {

namespace {

// Run at each opening, so a column added here does not reach a table that already exists. SQLite
// lets many rows hold NULL in a UNIQUE column, so accounts may lack a user name or an e-mail.
// UNIQUE covers each column by itself; that a user name does not equal another account's e-mail is
// checked in code.
constexpr const char* kServiceSchema = R"(
CREATE TABLE IF NOT EXISTS accounts(
    uid TEXT PRIMARY KEY,
    first_name TEXT NOT NULL,
    last_name TEXT NOT NULL,
    username TEXT UNIQUE,
    email TEXT UNIQUE,
    password_hash TEXT,
    display_name TEXT,
    profile_other TEXT,
    picture_id TEXT,
    session_hash TEXT,
    created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS pictures(
    id TEXT PRIMARY KEY,
    width INTEGER NOT NULL,
    height INTEGER NOT NULL,
    pixels BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS account_keys(
    uid TEXT PRIMARY KEY,
    box_public BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS password_resets(
    uid TEXT NOT NULL REFERENCES accounts(uid),
    requested_at INTEGER NOT NULL);
)";

// readAccount() reads these by position, so a change of order or number has to be made there as
// well.
constexpr const char* kAccountColumns =
    "uid, first_name, last_name, username, email, display_name, profile_other, picture_id";

std::optional<std::string> normalizedOptional(const std::optional<std::string>& alias)
{
    if (!alias)
        return std::nullopt;
    return AliasRules::normalize(*alias);
}

bool isConstraintViolation(const SqliteError& error)
{
    // The low byte of an extended SQLite code is its primary code: 2067, a unique violation, gives
    // 2067 & 0xFF = 19, SQLITE_CONSTRAINT.
    return (error.code() & 0xFF) == SQLITE_CONSTRAINT;
}

Service::SigninResult failure(OnboardOutcome outcome)
{
    return {outcome, std::nullopt};
}

} // namespace

Service::Service(ServerAddress address, const std::filesystem::path& folder) : m_address(std::move(address))
{
    // Has to come first: the note and the database are both created inside this folder.
    CorePaths::ensurePrivateDirectory(folder);
    // The address in plain text, for whoever looks into the folder.
    const std::filesystem::path note = folder / "address.txt";
    if (!std::filesystem::exists(note))
        std::ofstream(note) << m_address.normalized() << '\n';
    m_db = SqliteDatabase::open(folder / "service.db", true);
    m_db->exec(kServiceSchema);
    // The starting point that changedElsewhere() compares with.
    m_dataVersion = m_db->dataVersion();
}

// Steps the statement once and reads that row; nothing comes back when there is none. The
// statement must select kAccountColumns and have its parameters bound. A picture id that does not
// parse reads as no picture.
std::optional<ServiceAccount> Service::readAccount(SqliteStatement& statement)
{
    if (!statement.step())
        return std::nullopt;
    ServiceAccount account;
    account.uid = Uuid::parse(statement.text(0)).value_or(Uuid());
    account.firstName = statement.text(1);
    account.lastName = statement.text(2);
    account.username = statement.optionalText(3);
    account.email = statement.optionalText(4);
    account.displayName = statement.optionalText(5);
    account.profileOther = statement.optionalText(6);
    if (const std::optional<std::string> picture = statement.optionalText(7))
        account.picture = Uuid::parse(*picture);
    return account;
}

std::optional<ServiceAccount> Service::account(const Uuid& uid)
{
    std::lock_guard lock(m_mutex);
    // Never freed: workers look accounts up until the library's exit handler
    // stops them, after the destructors of function statics have run.
    static const std::string& sql =
        *new std::string(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE uid = ?1");
    SqliteStatement select = m_db->cached(sql);
    select.bind(1, uid.toString());
    return readAccount(select);
}

// Compares the text as given, so the caller normalizes it first. One bound value serves both
// columns, which is how a single sign-in field can take a user name or an e-mail.
std::optional<ServiceAccount> Service::findByAlias(const std::string& normalizedAlias)
{
    std::lock_guard lock(m_mutex);
    SqliteStatement select = m_db->prepare(std::string("SELECT ") + kAccountColumns +
                                           " FROM accounts WHERE username = ?1 OR email = ?1");
    select.bind(1, normalizedAlias);
    return readAccount(select);
}

bool Service::isAliasTaken(const std::string& normalizedAlias)
{
    return findByAlias(normalizedAlias).has_value();
}

Service::SigninResult Service::issueSession(const Uuid& account)
{
    // 32 random bytes make 64 hexadecimal digits. The plain string exists in the returned ticket
    // alone; the table gets its SHA-256, which isSessionCurrent() computes again to compare.
    const std::string session = Crypto::hex(Crypto::randomBytes(32));
    {
        std::lock_guard lock(m_mutex);
        SqliteStatement update = m_db->prepare("UPDATE accounts SET session_hash = ?1 WHERE uid = ?2");
        update.bind(1, Crypto::sha256Hex(session)).bind(2, account.toString()).run();
    }
    // Published after the lock's block, so a subscriber that asks this service in response does
    // not have to wait for this call. The previous session has just lost its hash, and this notice
    // lets its holder find out.
    m_feed.publish("session:" + account.toString());
    return {OnboardOutcome::Success, SigninTicket{m_address.normalized(), account, session}};
}

Service::SigninResult Service::signup(const Signup& request)
{
    const std::optional<std::string> username = normalizedOptional(request.username);
    const std::optional<std::string> email = normalizedOptional(request.email);
    // At least one alias is needed, each one given must be valid in its normalized form, and the
    // password must not be empty.
    if ((!username && !email) || (username && !AliasRules::isValidUsername(*username)) ||
        (email && !AliasRules::isValidEmail(*email)) || request.password.empty())
        return failure(OnboardOutcome::ServerError);
    // Checked early to spare the slow hashing for an alias that is plainly taken. Each alias is
    // looked up in both columns, which the UNIQUE constraints would not do.
    if ((username && isAliasTaken(*username)) || (email && isAliasTaken(*email)))
        return failure(OnboardOutcome::IdentifierTaken);

    // Hashing takes a while; it runs outside the lock.
    const std::string hash = Crypto::hashPassword(request.password);
    return createAccount(request.firstName, request.lastName, username, email, hash);
}

Service::SigninResult Service::signin(const std::string& alias, const std::string& password)
{
    std::optional<std::string> hash;
    std::optional<Uuid> uid;
    {
        std::lock_guard lock(m_mutex);
        SqliteStatement select =
            m_db->prepare("SELECT uid, password_hash FROM accounts WHERE username = ?1 OR email = ?1");
        select.bind(1, AliasRules::normalize(alias));
        if (select.step()) {
            uid = Uuid::parse(select.text(0));
            hash = select.optionalText(1);
        }
    }
    // An unknown alias, an account without a password and a wrong password give the same answer,
    // so the caller cannot tell them apart. The check runs after the lock is released because it
    // is slow, like the hashing.
    if (!uid || !hash || !Crypto::verifyPassword(*hash, password))
        return failure(OnboardOutcome::InvalidCredentials);
    return issueSession(*uid);
}

Service::SigninResult Service::signinWithToken(const std::string& email, const std::string& token,
                                               const std::optional<std::string>& acceptedToken)
{
    const std::string alias = AliasRules::normalize(email);
    // Without an accepted token, or with an empty one, every token is refused; otherwise an empty
    // token would match an empty setting.
    if (!acceptedToken || acceptedToken->empty() || token != *acceptedToken || !AliasRules::isValidEmail(alias))
        return failure(OnboardOutcome::InvalidCredentials);
    if (const std::optional<ServiceAccount> existing = findByAlias(alias)) {
        // The token vouches for the e-mail alias, not for a user name.
        if (existing->email != alias)
            return failure(OnboardOutcome::InvalidCredentials);
        return issueSession(existing->uid);
    }
    // First use of this e-mail creates the account: the part before the "@" becomes the first name
    // and "User" the last. It gets no password hash, so signin() refuses it.
    return createAccount(alias.substr(0, alias.find('@')), "User", std::nullopt, alias, std::nullopt);
}

// Makes count accounts in one go: prefix "user" and count 3 give user0, user1 and user2, with the
// first names "Person 0" to "Person 2". The prefix is stored as it is, so it should already be in
// normalized form, or lookups by alias will miss these accounts. They have neither password nor
// session. A count of zero or less adds none.
std::vector<Uuid> Service::addDirectoryUsers(const std::string& prefix, int64_t count)
{
    std::vector<Uuid> uids;
    std::lock_guard lock(m_mutex);
    // One transaction for the whole batch avoids a commit for each row.
    m_db->transaction([&] {
        for (int64_t i = 0; i < count; ++i) {
            const Uuid uid = Uuid::random();
            m_db->prepare("INSERT INTO accounts(uid, first_name, last_name, username, email, password_hash, created_at) "
                          "VALUES (?1, ?2, ?3, ?4, NULL, NULL, ?5)")
                .bind(1, uid.toString())
                .bind(2, "Person " + std::to_string(i))
                .bind(3, std::string())
                .bind(4, prefix + std::to_string(i))
                .bind(5, nowMicros())
                .run();
            uids.push_back(uid);
        }
    });
    return uids;
}

// Inserts the row and signs the new account in. The aliases must arrive normalized and validated,
// as nothing here checks them; a missing password hash leaves the account without password
// sign-in.
Service::SigninResult Service::createAccount(const std::string& firstName, const std::string& lastName,
                                             const std::optional<std::string>& username,
                                             const std::optional<std::string>& email,
                                             const std::optional<std::string>& passwordHash)
{
    const Uuid uid = Uuid::random();
    try {
        std::lock_guard lock(m_mutex);
        SqliteStatement insert =
            m_db->prepare("INSERT INTO accounts(uid, first_name, last_name, username, email, password_hash, created_at) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        insert.bind(1, uid.toString())
            .bind(2, firstName)
            .bind(3, lastName)
            .bind(4, username)
            .bind(5, email)
            .bind(6, passwordHash)
            .bind(7, nowMicros())
            .run();
    } catch (const SqliteError& error) {
        // The unique columns settle a race with another request for the alias.
        if (isConstraintViolation(error))
            return failure(OnboardOutcome::IdentifierTaken);
        // Other database errors are not an answer about the alias, so they go on to the caller.
        throw;
    }
    // The insert's lock ended with the try block; issueSession() takes its own.
    return issueSession(uid);
}

// Records the request with its time and leaves the password as it is. Repeated requests add
// further rows, since the table has no unique column.
OnboardOutcome Service::resetPassword(const std::string& alias)
{
    const std::optional<ServiceAccount> account = findByAlias(AliasRules::normalize(alias));
    if (!account)
        return OnboardOutcome::InvalidCredentials;
    // Taken after findByAlias(), which locks and unlocks for itself.
    std::lock_guard lock(m_mutex);
    SqliteStatement insert = m_db->prepare("INSERT INTO password_resets(uid, requested_at) VALUES (?1, ?2)");
    insert.bind(1, account->uid.toString()).bind(2, nowMicros()).run();
    return OnboardOutcome::Success;
}

// Fills in an alias that is still missing; one that is set cannot be changed or cleared here. The
// checks and the update share one lock, so two calls on this object cannot both find the alias
// free.
SetAliasOutcome Service::setAlias(const Uuid& account, bool email, const std::optional<std::string>& alias)
{
    if (!alias)
        return SetAliasOutcome::InvalidAlias;
    const std::string normalized = AliasRules::normalize(*alias);
    // Text that counts as an e-mail is refused as a user name, which keeps the two kinds of alias
    // apart.
    if (email ? !AliasRules::isValidEmail(normalized) : (AliasRules::isEmail(normalized) || !AliasRules::isValidUsername(normalized)))
        return SetAliasOutcome::InvalidAlias;
    // A column name cannot be a bound parameter, so it is joined into the SQL; it is one of these
    // two literals and does not come from the request.
    const char* column = email ? "email" : "username";
    {
        std::lock_guard lock(m_mutex);
        SqliteStatement current = m_db->prepare(std::string("SELECT ") + column + " FROM accounts WHERE uid = ?1");
        current.bind(1, account.toString());
        if (!current.step())
            return SetAliasOutcome::ServerError;
        if (!current.isNull(0))
            return SetAliasOutcome::AlreadySet;
        // Looks in both columns, because sign-in does too: a user name equal to another account's
        // e-mail would make the alias ambiguous.
        SqliteStatement holder = m_db->prepare("SELECT 1 FROM accounts WHERE username = ?1 OR email = ?1");
        holder.bind(1, normalized);
        if (holder.step())
            return SetAliasOutcome::Conflict;
        // The mutex covers this object alone. Another connection to the same file may take the
        // alias after the check above, and then the UNIQUE column reports it here. The IS NULL
        // condition keeps an alias that such a connection set in the meantime.
        try {
            SqliteStatement update =
                m_db->prepare(std::string("UPDATE accounts SET ") + column + " = ?1 WHERE uid = ?2 AND " + column + " IS NULL");
            update.bind(1, normalized).bind(2, account.toString()).run();
        } catch (const SqliteError& error) {
            if (isConstraintViolation(error))
                return SetAliasOutcome::Conflict;
            throw;
        }
    }
    m_feed.publish("account:" + account.toString());
    return SetAliasOutcome::Success;
}

// Writes all three fields together, so a caller that changes one must pass the current values of
// the others. Passing no picture clears the picture id.
void Service::setProfile(const Uuid& account, const std::optional<std::string>& display,
                         const std::optional<std::string>& other, const std::optional<Uuid>& picture)
{
    {
        std::lock_guard lock(m_mutex);
        SqliteStatement update = m_db->prepare(
            "UPDATE accounts SET display_name = ?1, profile_other = ?2, picture_id = ?3 WHERE uid = ?4");
        update.bind(1, display).bind(2, other);
        if (picture)
            update.bind(3, picture->toString());
        else
            update.bindNull(3);
        update.bind(4, account.toString()).run();
    }
    m_feed.publish("account:" + account.toString());
}

// Storing under an id that exists replaces the picture. The size is not compared with the pixels
// here; picture() does that when it reads.
void Service::storePicture(const Uuid& id, const RgbaImage& image)
{
    std::lock_guard lock(m_mutex);
    SqliteStatement insert =
        m_db->prepare("INSERT OR REPLACE INTO pictures(id, width, height, pixels) VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, id.toString())
        .bind(2, static_cast<int64_t>(image.width))
        .bind(3, static_cast<int64_t>(image.height))
        .bind(4, image.pixels)
        .run();
}

std::optional<RgbaImage> Service::picture(const Uuid& id)
{
    std::lock_guard lock(m_mutex);
    SqliteStatement select = m_db->prepare("SELECT width, height, pixels FROM pictures WHERE id = ?1");
    select.bind(1, id.toString());
    if (!select.step())
        return std::nullopt;
    RgbaImage image{static_cast<uint32_t>(select.integer(0)), static_cast<uint32_t>(select.integer(1)), select.blob(2)};
    // A row whose pixel count does not fit its size is treated as absent: 2 x 2 needs 16 bytes.
    // Callers can then index the pixels by width and height.
    if (!image.isValid())
        return std::nullopt;
    return image;
}

bool Service::isSessionCurrent(const Uuid& account, const std::string& session)
{
    std::lock_guard lock(m_mutex);
    // After endSession() the column is NULL, which equals nothing in SQL, so no session string
    // matches until the next sign-in.
    SqliteStatement select = m_db->prepare("SELECT 1 FROM accounts WHERE uid = ?1 AND session_hash = ?2");
    select.bind(1, account.toString()).bind(2, Crypto::sha256Hex(session));
    return select.step();
}

void Service::endSession(const Uuid& account, const std::string& session)
{
    int changed = 0;
    {
        std::lock_guard lock(m_mutex);
        // Matching the hash as well as the uid means that a late sign-out from a replaced session
        // leaves the newer one alone.
        SqliteStatement update =
            m_db->prepare("UPDATE accounts SET session_hash = NULL WHERE uid = ?1 AND session_hash = ?2");
        update.bind(1, account.toString()).bind(2, Crypto::sha256Hex(session)).run();
        // Read under the same lock, before another statement on this connection can change the
        // count.
        changed = m_db->changes();
    }
    if (changed > 0)
        m_feed.publish("session:" + account.toString());
}

// Stores the account's public key in place of any earlier one, but only for the current session; a
// replaced or ended session gets false and changes nothing. Check and insert share one lock, so a
// sign-in through this object cannot fall between them.
bool Service::publishKey(const Uuid& account, const std::string& session, const Crypto::Key& publicKey)
{
    std::lock_guard lock(m_mutex);
    SqliteStatement select = m_db->prepare("SELECT 1 FROM accounts WHERE uid = ?1 AND session_hash = ?2");
    select.bind(1, account.toString()).bind(2, Crypto::sha256Hex(session));
    if (!select.step())
        return false;
    m_db->prepare("INSERT OR REPLACE INTO account_keys(uid, box_public) VALUES (?1, ?2)")
        .bind(1, account.toString())
        .bind(2, std::span<const uint8_t>(publicKey))
        .run();
    return true;
}

std::optional<Crypto::Key> Service::publicKey(const Uuid& account)
{
    std::lock_guard lock(m_mutex);
    SqliteStatement select = m_db->prepare("SELECT box_public FROM account_keys WHERE uid = ?1");
    select.bind(1, account.toString());
    if (!select.step())
        return std::nullopt;
    const std::vector<uint8_t> bytes = select.blob(0);
    // The key is a fixed-size array, so a blob of another length must not reach the copy: a longer
    // one would write past its end.
    if (bytes.size() != Crypto::kKeySize)
        return std::nullopt;
    Crypto::Key key;
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

bool Service::changedElsewhere()
{
    std::lock_guard lock(m_mutex);
    const int64_t version = m_db->dataVersion();
    const bool changed = version != m_dataVersion;
    // Remembering the version makes each change count once: the next call answers false until the
    // version moves again.
    m_dataVersion = version;
    return changed;
}

} // namespace localcore
