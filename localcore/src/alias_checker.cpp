/*
 * Holds the latest alias under a mutex and publishes "alias" on the feed when it changes hands. A
 * subscribed stream then runs emit, which copies the alias, posts Pending and posts what check
 * finds at that moment.
 */
#include "alias_checker.h"

#include "alias_rules.h"
#include "sqlite_error.h"

namespace localcore {

namespace {
void postAnswer(StreamSink& sink, AliasChecker::Answer answer)
{
    ByteWriter item = StreamSink::item();
    item.writeEnum(answer);
    sink.postItem(item);
}
} // namespace

void AliasChecker::setAlias(std::string alias)
{
    {
        std::lock_guard lock(m_mutex);
        m_alias = std::move(alias);
    }
    // Published after the lock is released, because emit takes the same mutex.
    m_feed.publish("alias");
}

void AliasChecker::subscribe(const StreamSink::Ptr& sink)
{
    // The feed is a member of the checker, so a strong pointer in its callback would form a cycle
    // that keeps the checker alive.
    std::weak_ptr<AliasChecker> weak = weak_from_this();
    m_feed.subscribe({"alias"}, sink, [weak](StreamSink& s) {
        if (const auto self = weak.lock())
            self->emit(s);
    });
}

AliasChecker::Answer AliasChecker::check(const std::string& alias)
{
    if (const std::optional<std::string> forced = m_switches.takeOutcome("aliasAvailability"))
        return *forced == "ioError" ? IoError : ServerError;
    const std::string normalized = AliasRules::normalize(alias);
    if (!AliasRules::isValid(normalized))
        return Unavailable;
    try {
        return m_service->isAliasTaken(normalized) ? Unavailable : Available;
    } catch (const SqliteError&) {
        return ServerError;
    }
}

void AliasChecker::emit(StreamSink& sink)
{
    std::optional<std::string> alias;
    {
        std::lock_guard lock(m_mutex);
        alias = m_alias;
    }
    // Before the first setAlias a stream gets Pending alone.
    postAnswer(sink, Pending);
    if (alias)
        postAnswer(sink, check(*alias));
}

} // namespace localcore
