/*
 * Reads, writes and follows settings of a session, each stored as a sealed row under its dotted
 * name. A write checks its input, commits under the session's mutex and then publishes a topic for
 * each key, which makes the streams opened by follow() read the value again.
 */
#include "settings_store.h"

#include "call_error.h"
#include "session.h"

#include <string>

namespace localcore {

namespace {
std::string topicOf(uint32_t key)
{
    return "setting:" + std::to_string(key);
}

const SettingCatalog::Entry& entryOf(uint32_t key)
{
    const SettingCatalog::Entry* entry = SettingCatalog::entry(key);
    if (!entry)
        throw CallError::coreError("no setting key " + std::to_string(key));
    return *entry;
}
} // namespace

SettingsStore::Value SettingsStore::read(Session& session, uint32_t key)
{
    const SettingCatalog::Entry& entry = entryOf(key);
    std::optional<std::vector<uint8_t>> sealed;
    {
        // The lock covers just the query; the statement is declared after it and so is finalized
        // before the mutex is released. Opening and decoding work on the copied bytes.
        std::lock_guard lock(session.mutex());
        SqliteStatement select = session.db().prepare("SELECT value FROM settings WHERE name = ?1");
        select.bind(1, entry.name);
        if (select.step())
            sealed = select.blob(0);
    }
    if (sealed) {
        // A value that no longer opens or reads counts as never stored.
        if (const auto plain = Crypto::open(session.key(), *sealed)) {
            if (auto value = SettingData::decode(*plain))
                return {true, std::move(*value)};
        }
    }
    return {false, SettingCatalog::defaultOf(entry, session.service().address().host())};
}

void SettingsStore::write(Session& session, const std::vector<Operation>& operations)
{
    std::vector<std::pair<const SettingCatalog::Entry*, SettingData>> checked;
    for (const auto& [key, bytes] : operations) {
        const SettingCatalog::Entry& entry = entryOf(key);
        std::optional<SettingData> value = SettingData::decode(bytes);
        if (!value || !SettingCatalog::accepts(entry, *value))
            throw CallError::coreError("the value does not fit the setting " + std::string(entry.name));
        checked.emplace_back(&entry, std::move(*value));
    }
    {
        std::lock_guard lock(session.mutex());
        session.db().transaction([&] {
            // Operations apply in list order, so for a key that appears twice the later one
            // decides: a value followed by a reset leaves no row.
            for (const auto& [entry, value] : checked) {
                if (value.tag == SettingData::Tag::Reset) {
                    session.db().prepare("DELETE FROM settings WHERE name = ?1").bind(1, entry->name).run();
                    continue;
                }
                const std::vector<uint8_t> sealed = Crypto::seal(session.key(), value.encode());
                session.db()
                    .prepare("INSERT OR REPLACE INTO settings(name, value) VALUES (?1, ?2)")
                    .bind(1, entry->name)
                    .bind(2, sealed)
                    .run();
            }
        });
    }
    // Runs after the commit and outside the lock, since a live read goes through read(), which
    // takes the same non-recursive mutex. A failed transaction throws past this loop and announces
    // nothing.
    for (const auto& [key, bytes] : operations)
        session.feed().publish(topicOf(key));
}

void SettingsStore::follow(Session& session, uint32_t key, const StreamSink::Ptr& sink)
{
    // Checked up front so that an unknown key ends up as an error on the stream, not as an
    // exception from entryOf().
    if (!SettingCatalog::entry(key)) {
        sink->postError("no setting key " + std::to_string(key));
        return;
    }
    session.follow(sink, {topicOf(key)}, {}, [self = session.shared_from_this(), key](StreamSink& s) {
        if (self->isClosed())
            return;
        const Value current = read(*self, key);
        ByteWriter item = StreamSink::item();
        // Tag 0 marks a stored value and 1 the default.
        item.writeUnionTag(current.specified ? 0 : 1);
        current.value.write(item);
        s.postItem(item);
    });
}

} // namespace localcore
