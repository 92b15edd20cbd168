#include "app/chats/dashboard/models/conversation_list_source.h"

#include "api/conversations/conversation_list_calls.h"

namespace mervanta {

StreamSubscription ConversationListSource::readFacts(const Uid& uid, OnFacts onFacts) const
{
    // The first contact answers; an error or an end before it answers with
    // nothing. Whatever comes after the answer is not looked at.
    auto answer = std::make_shared<OnFacts>(std::move(onFacts));
    const auto give = [answer](std::optional<ConversationRow::ContactFacts> facts) {
        if (!*answer)
            return;
        const OnFacts once = std::exchange(*answer, nullptr);
        once(std::move(facts));
    };
    return contact(uid).listen([give](Contact contact) { give(ConversationRow::factsOf(contact)); },
                               [give](std::exception_ptr) { give(std::nullopt); },
                               [give] { give(std::nullopt); });
}

namespace {

class CoreConversationList : public ConversationListSource {
public:
    CoreConversationList(ConversationList snapshot, ConversationListStreams streams)
        : m_snapshot(std::move(snapshot)), m_streams(std::move(streams))
    {
    }

    int64_t length() const override
    {
        try {
            return ConversationListCalls::length(m_snapshot);
        } catch (...) {
            // A snapshot of an ended session has no entries left to read.
            return 0;
        }
    }
    std::optional<ConversationListEntry> entry(int64_t index) const override
    {
        try {
            return ConversationListCalls::get(m_snapshot, index);
        } catch (...) {
            return std::nullopt;
        }
    }
    QString uidText(const Uid& uid) const override
    {
        return m_streams.uidText ? m_streams.uidText(uid) : uid.toString();
    }
    Stream<Contact> contact(const Uid& uid) const override { return m_streams.contact(uid); }
    Stream<Conversation> conversation(const Uid& uid) const override
    {
        return m_streams.conversation(m_snapshot, uid);
    }

private:
    ConversationList m_snapshot;
    ConversationListStreams m_streams;
};

} // namespace

std::shared_ptr<ConversationListSource> coreConversationList(ConversationList snapshot,
                                                              ConversationListStreams streams)
{
    return std::make_shared<CoreConversationList>(std::move(snapshot), std::move(streams));
}

} // namespace mervanta
