#include "api/conversations/conversation_item.h"

#include <type_traits>
#include <vector>

namespace mervanta {

namespace {
using Reactions = QList<std::pair<Uid, QString>>;

void readHead(ByteReader& r, ConversationItem& item)
{
    std::apply([&r](auto&... field) { ((field = Codec<std::remove_cvref_t<decltype(field)>>::read(r)), ...); },
               item.headFields());
}

void writeHead(ArgumentBuffer& b, const ConversationItem& item)
{
    std::apply([&b](const auto&... field) { (Codec<std::remove_cvref_t<decltype(field)>>::write(b, field), ...); },
               item.headFields());
}
} // namespace

ConversationItem::~ConversationItem()
{
    // Unlink the chain from the front while this item is its only owner, so
    // that each destroyed item has no reply target left to destroy in turn.
    std::shared_ptr<const ConversationItem> next = std::move(replyTo);
    while (next && next.use_count() == 1) {
        // Reply targets are made by makeReplyTarget as non-const objects.
        std::shared_ptr<const ConversationItem> after = std::move(const_cast<ConversationItem&>(*next).replyTo);
        next = std::move(after);
    }
}

std::shared_ptr<const ConversationItem> ConversationItem::makeReplyTarget(ConversationItem item)
{
    return std::make_shared<ConversationItem>(std::move(item));
}

bool operator==(const ConversationItem& a, const ConversationItem& b)
{
    const ConversationItem* x = &a;
    const ConversationItem* y = &b;
    while (true) {
        if (x->headFields() != y->headFields() || x->reactions != y->reactions) {
            return false;
        }
        if (x->replyTo == y->replyTo) {
            return true; // the same target, or neither has one
        }
        if (!x->replyTo || !y->replyTo) {
            return false;
        }
        x = x->replyTo.get();
        y = y->replyTo.get();
    }
}

size_t qHash(const ConversationItem& item, size_t seed)
{
    return qHashMulti(seed, item.id, item.timestamp.time_since_epoch().count(), int32_t(item.direction),
                      int32_t(item.status), item.edited, item.forwarded, item.read, item.payload);
}

ConversationItem Codec<ConversationItem>::read(ByteReader& r)
{
    ConversationItem first;
    readHead(r, first);
    if (!r.readBool()) {
        // Most items answer none.
        first.reactions = Codec<Reactions>::read(r);
        return first;
    }
    std::vector<ConversationItem> chain;
    chain.push_back(std::move(first));
    bool answersAnother = true;
    while (answersAnother) {
        ConversationItem& item = chain.emplace_back();
        readHead(r, item);
        answersAnother = r.readBool();
    }
    // The reactions, from the last item of the chain back to the first; each
    // completed item becomes the reply target of the one before it.
    for (auto i = qsizetype(chain.size()) - 1; i >= 0; --i) {
        chain[size_t(i)].reactions = Codec<Reactions>::read(r);
        if (i + 1 < qsizetype(chain.size())) {
            chain[size_t(i)].replyTo = ConversationItem::makeReplyTarget(std::move(chain[size_t(i) + 1]));
        }
    }
    return std::move(chain.front());
}

void Codec<ConversationItem>::write(ArgumentBuffer& b, const ConversationItem& item)
{
    std::vector<const ConversationItem*> chain;
    for (const ConversationItem* current = &item; current != nullptr; current = current->replyTo.get()) {
        chain.push_back(current);
        writeHead(b, *current);
        Codec<bool>::write(b, current->replyTo != nullptr);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Codec<Reactions>::write(b, (*it)->reactions);
    }
}

} // namespace mervanta
