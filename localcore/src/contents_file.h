#pragma once

#include "sqlite_database.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace localcore {

// The contents file of a mail or of a calendar entry: an ordered list of
// parts (name, media type, bytes), the body at index 0. Parts live in a table
// of the owner's database, one row each, in the order they were added; an
// index is a position in that order, so removing a part moves the later ones
// down by one. Bytes are kept and given back exactly as they were written.
// Each part's name, type and bytes are stored sealed by the owner's Sealer;
// rows that earlier builds stored in the clear (a text name) read as they are
// and are sealed when they are next written.
class ContentsFile {
public:
    struct Part {
        std::string name;
        std::string mimeType;
        int64_t size = 0;
    };
    // Why an operation did not happen: answered as the result's error variant.
    struct Failure {
        std::string kind;
        std::string message;
    };
    using Outcome = std::optional<Failure>;
    // Runs under the file's lock before every operation: a failure when the
    // owner is gone, or (write true) when its contents may not change.
    using Check = std::function<Outcome(bool write)>;
    // How the owner's parts are sealed at rest, and opened (nothing when they
    // do not open); `overhead` is what sealing adds to the length.
    struct Sealer {
        std::function<std::vector<uint8_t>(std::span<const uint8_t>)> seal;
        std::function<std::optional<std::vector<uint8_t>>(std::span<const uint8_t>)> open;
        size_t overhead = 0;
    };

    // `table` is one of the store's own table names, never outside input.
    ContentsFile(std::shared_ptr<void> keepAlive, SqliteDatabase& db, std::mutex& mutex, std::string table,
                 std::string owner, Sealer sealer, Check check);

    static void createTable(SqliteDatabase& db, const std::string& table);
    // For the owner's store, under its lock: a new owner's empty body, a copy
    // of every part under another owner (opened as `from` sealed them, sealed
    // for `to`), and removal of every part.
    static void addBody(SqliteDatabase& db, const std::string& table, const std::string& owner,
                        const std::string& name, const Sealer& sealer, std::span<const uint8_t> bytes = {});
    static void copyParts(SqliteDatabase& db, const std::string& table, const std::string& from,
                          const Sealer& fromSealer, const std::string& to, const Sealer& toSealer);
    static void removeAll(SqliteDatabase& db, const std::string& table, const std::string& owner);

    // Every part, the body first; empty when the owner is gone.
    std::vector<Part> parts();
    std::variant<std::vector<uint8_t>, Failure> read(uint64_t index);
    Outcome append(const std::string& name, const std::string& mimeType, const std::vector<uint8_t>& bytes);
    // The part's name is the file's last name component, its type is found
    // from its content.
    Outcome appendFile(const std::filesystem::path& path);
    // Writes the part to the file, replacing it; a symbolic link there is
    // refused rather than followed.
    Outcome exportTo(uint64_t index, const std::filesystem::path& path);
    // The body cannot be removed.
    Outcome remove(uint64_t index);
    Outcome replaceBody(const std::vector<uint8_t>& bytes);

private:
    std::optional<int64_t> rowOf(uint64_t index);
    static void insertSealed(SqliteDatabase& db, const std::string& table, const std::string& owner,
                             const Sealer& sealer, const std::string& name, const std::string& mimeType,
                             std::span<const uint8_t> bytes);

    std::shared_ptr<void> m_keepAlive;
    SqliteDatabase& m_db;
    std::mutex& m_mutex;
    const std::string m_table;
    const std::string m_owner;
    const Sealer m_sealer;
    Check m_check;
};

} // namespace localcore
