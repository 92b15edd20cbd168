#pragma once

// A conversation list in memory for the conversations dashboard: entries of
// made-up peers with the names a test gives, contact and conversation
// streams that never deliver (rows show what the search read), and readings
// of a peer's names that answer on a later turn of the event loop, as the
// core's streams do, each counted.

#include "api/async/stream.h"
#include "app/chats/dashboard/models/conversation_list_source.h"

#include <QList>
#include <QUuid>

namespace mervanta::test {

class FakeConversationList : public ConversationListSource {
public:
    using Facts = ConversationRow::ContactFacts;

    explicit FakeConversationList(QList<Facts> peers) : m_peers(std::move(peers)) {}

    // `count` people "Person <i>" with the alias "person<i>".
    static QList<Facts> people(int count)
    {
        QList<Facts> peers;
        peers.reserve(count);
        for (int i = 0; i < count; ++i)
            peers << person(QStringLiteral("Person %1").arg(i), {}, {QStringLiteral("person%1").arg(i)});
        return peers;
    }
    static Facts person(QString display, std::optional<QString> nickname = std::nullopt, QStringList aliases = {})
    {
        Facts facts;
        facts.display = std::move(display);
        facts.nickname = std::move(nickname);
        facts.aliases = std::move(aliases);
        return facts;
    }
    // The uid of the peer at a row: its number in the last twelve digits.
    static Uid uidAt(int index)
    {
        return Uid(QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(index, 12, 10, QLatin1Char('0'))));
    }

    int64_t length() const override { return m_peers.size(); }
    std::optional<ConversationListEntry> entry(int64_t index) const override
    {
        if (index < 0 || index >= m_peers.size())
            return std::nullopt;
        ConversationListEntry entry;
        entry.uid = uidAt(int(index));
        entry.lastItem.id = entry.uid.value();
        return entry;
    }
    // Without the core: the UUID's own text.
    QString uidText(const Uid& uid) const override { return uid.value().toString(QUuid::WithoutBraces); }
    Stream<Contact> contact(const Uid&) const override
    {
        ++contactStreams;
        return Stream<Contact>(StreamState<Contact>::create());
    }
    Stream<Conversation> conversation(const Uid&) const override
    {
        return Stream<Conversation>(StreamState<Conversation>::create());
    }
    StreamSubscription readFacts(const Uid& uid, OnFacts onFacts) const override
    {
        ++reads;
        const int index = int(uidText(uid).right(12).toInt());
        auto state = StreamState<Facts>::create();
        state->addItem(m_peers.value(index));
        return Stream<Facts>(state).listen([onFacts = std::move(onFacts)](Facts facts) { onFacts(std::move(facts)); });
    }

    // Contact streams opened (one per row made) and readings started.
    mutable int contactStreams = 0;
    mutable int reads = 0;

private:
    QList<Facts> m_peers;
};

} // namespace mervanta::test
