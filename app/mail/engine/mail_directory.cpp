/*
 * Keeps an in-memory address book for mail: it resolves addresses to people and contacts, resolves
 * uids to addresses, and ranks recipient suggestions for a typed query. Registration fills maps
 * keyed by normalised alias or by uid, and lookups normalise their argument the same way before
 * reading them. Parallel order lists remember the first registration of each key, so that the pool
 * and the snapshot are built in a repeatable order. Suggestions flow from the registered groups
 * and contacts through the pool into the ranking. A snapshot carries the own person, the people
 * and the pool as JSON, and applying one brings back names and suggestions but no contacts or
 * uids.
 */
#include "app/mail/engine/mail_directory.h"

#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_type.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace mervanta {

namespace mail_directory_detail {

// Stands in for the own person until registerMe runs. The empty name is what makes meSuggestion
// return nothing in that state.
MailPerson placeholder()
{
    return MailPerson{QStringLiteral("me"), QString(), std::nullopt};
}

// The main alias then the other aliases, each distinct text once.
QStringList allAliases(const MailDirectoryContact& contact)
{
    // The main alias goes first because preferredAddress takes the first match. The comparison is
    // on the exact text, so spellings that differ only in case both stay in the list.
    QStringList aliases{contact.mainAlias};
    for (const QString& alias : contact.aliases) {
        if (!aliases.contains(alias))
            aliases.append(alias);
    }
    return aliases;
}

} // namespace mail_directory_detail

MailDirectoryContact MailDirectoryContact::of(const Contact& contact)
{
    MailDirectoryContact value;
    value.uid = ContactCalls::uid(contact);
    value.display = ContactCalls::display(contact);
    value.nickname = ContactCalls::nickname(contact);
    value.mainAlias = ContactCalls::mainAlias(contact);
    value.aliases = ContactCalls::aliases(contact);
    value.group = ContactCalls::contactType(contact) == ContactType::group;
    value.handle = contact;
    return value;
}

MailDirectory::MailDirectory(QObject* parent)
    : QObject(parent), uidText([](const Uid& uid) { return uid.toString(); }),
      uidFromText([](const QString& text) { return Uid::parse(text); }),
      m_me(mail_directory_detail::placeholder())
{
}

// Gives one directory per context: the first call creates it as a child, which the context then
// owns, and later calls find it again by object name. Only direct children are searched, so a
// directory belonging to a nested object is not picked up.
MailDirectory& MailDirectory::of(QObject& context)
{
    static const QString name = QStringLiteral("mervanta.mailDirectory");
    if (auto* directory = context.findChild<MailDirectory*>(name, Qt::FindDirectChildrenOnly))
        return *directory;
    auto* directory = new MailDirectory(&context);
    directory->setObjectName(name);
    return *directory;
}

void MailDirectory::registerMe(const MailDirectoryMe& me)
{
    const QString address = normalised(me.mainAlias);
    m_me = MailPerson{address, me.displayName.value_or(me.mainAlias), me.picture};
    m_ownUid = me.uid;
    // Lets addressFor answer for the own uid too, although the own person is not entered among the
    // people.
    m_uidAddresses.insert(me.uid, address);
}

void MailDirectory::registerContact(const MailDirectoryContact& contact)
{
    const MailPerson person{contact.mainAlias.toLower(), contact.display, std::nullopt};
    m_uidAddresses.insert(contact.uid, person.address);
    for (const QString& alias : mail_directory_detail::allAliases(contact)) {
        const QString key = normalised(alias);
        // The order lists must hold each map key exactly once, so a key is appended only before
        // its first insert.
        if (!m_people.contains(key))
            m_peopleOrder.append(key);
        m_people.insert(key, person);
        if (!m_aliasContacts.contains(key))
            m_aliasOrder.append(key);
        m_aliasContacts.insert(key, contact);
    }
}

void MailDirectory::registerGroup(const MailDirectoryContact& group)
{
    if (!m_groups.contains(group.uid))
        m_groupOrder.append(group.uid);
    m_groups.insert(group.uid, group);
}

// Each map is emptied together with its order list, because groupFor looks up listed uids without
// checking the result. Pointers handed out earlier by contactFor or groupFor are invalid
// afterwards.
void MailDirectory::clear()
{
    m_people.clear();
    m_peopleOrder.clear();
    m_aliasContacts.clear();
    m_aliasOrder.clear();
    m_uidAddresses.clear();
    m_groups.clear();
    m_groupOrder.clear();
    m_me = mail_directory_detail::placeholder();
    m_ownUid.reset();
}

// The pointer refers into the map itself, so use it before the next registration or clear; null
// means the alias is unknown.
const MailDirectoryContact* MailDirectory::contactFor(const QString& address) const
{
    const auto it = m_aliasContacts.constFind(normalised(address));
    return it == m_aliasContacts.constEnd() ? nullptr : &it.value();
}

// The own address is tested first and wins over a contact registered under the same alias. The
// result is then empty if no own uid has been registered.
std::optional<Uid> MailDirectory::uidFor(const QString& address) const
{
    if (isMe(address))
        return m_ownUid;
    if (const MailDirectoryContact* contact = contactFor(address))
        return contact->uid;
    return std::nullopt;
}

QString MailDirectory::addressFor(const Uid& uid) const
{
    const auto it = m_uidAddresses.constFind(uid);
    return it == m_uidAddresses.constEnd() ? uidText(uid) : it.value();
}

bool MailDirectory::isMe(const QString& address) const
{
    return normalised(address) == m_me.address;
}

bool MailDirectory::contains(const QString& address) const
{
    return m_people.contains(normalised(address));
}

MailPerson MailDirectory::personFor(const QString& address) const
{
    if (address == m_me.address)
        return m_me;
    const auto it = m_people.constFind(normalised(address));
    if (it != m_people.constEnd())
        return it.value();
    // An unknown address serves as its own name, so callers always get a person to show.
    return MailPerson{address, address, std::nullopt};
}

QString MailDirectory::preferredAddress(const QString& address) const
{
    const MailDirectoryContact* contact = contactFor(address);
    if (!contact)
        return address;
    for (const QString& alias : mail_directory_detail::allAliases(*contact)) {
        if (alias.contains(QLatin1Char('@')))
            return alias;
    }
    return contact->mainAlias;
}

// Appends only those of `more` that reach somebody new. If a1 and a2 are aliases of one contact,
// merging [a1] with [a2, b] gives [a1, b]. The first list is kept as it is, including its own
// duplicates.
QStringList MailDirectory::mergeAddresses(const QStringList& addresses, const QStringList& more) const
{
    auto keyOf = [this](const QString& address) {
        const std::optional<Uid> uid = uidFor(address);
        // The prefixes keep the two kinds of key apart, so an address that reads like a uid's text
        // cannot match that uid.
        return uid ? QStringLiteral("uid:") + uidText(*uid) : QStringLiteral("address:") + normalised(address);
    };
    QStringList merged = addresses;
    QSet<QString> keys;
    for (const QString& address : addresses)
        keys.insert(keyOf(address));
    for (const QString& address : more) {
        const QString key = keyOf(address);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        merged.append(address);
    }
    return merged;
}

const MailDirectoryContact* MailDirectory::groupFor(const QString& id) const
{
    for (const Uid& uid : m_groupOrder) {
        // Compares through uidText, the same conversion that suggestionPool uses for group ids, so
        // an id taken from a pool entry finds its group.
        if (uidText(uid) == id)
            return &m_groups.find(uid).value();
    }
    return nullptr;
}

MailSuggestion MailDirectory::suggestionOf(const MailDirectoryContact& contact)
{
    MailSuggestion suggestion;
    suggestion.alias = contact.mainAlias;
    suggestion.display = contact.display;
    suggestion.nickname = contact.nickname;
    suggestion.group = contact.group;
    if (contact.group) {
        // Only a provisional id, since uidText belongs to an instance; suggestionPool replaces it.
        // A group's alias list stays empty, so address exclusions never drop a group.
        suggestion.id = contact.uid.value().toString(QUuid::WithoutBraces);
    } else {
        suggestion.id = contact.mainAlias;
        for (const QString& alias : mail_directory_detail::allAliases(contact))
            suggestion.aliases.append(normalised(alias));
    }
    return suggestion;
}

QList<MailSuggestion> MailDirectory::suggestionPool() const
{
    QList<MailSuggestion> pool;
    for (const Uid& uid : m_groupOrder) {
        MailSuggestion suggestion = suggestionOf(m_groups.value(uid));
        suggestion.id = uidText(uid);
        pool.append(suggestion);
    }
    // A contact is stored once per alias, so uids already seen are skipped to list it once, at the
    // place of its first alias.
    QSet<Uid> seen;
    for (const QString& key : m_aliasOrder) {
        const MailDirectoryContact contact = m_aliasContacts.value(key);
        if (seen.contains(contact.uid))
            continue;
        seen.insert(contact.uid);
        pool.append(suggestionOf(contact));
    }
    return pool;
}

std::optional<MailSuggestion> MailDirectory::meSuggestion() const
{
    if (m_me.name.isEmpty())
        return std::nullopt;
    MailSuggestion suggestion;
    suggestion.id = m_me.address;
    suggestion.alias = m_me.address;
    suggestion.display = m_me.name;
    suggestion.aliases = QStringList{m_me.address};
    return suggestion;
}

// Matches the query anywhere in the name, nickname or aliases, then returns at most four results.
// A candidate is dropped as soon as one of its aliases is excluded, and an empty query gives
// nothing. The aliases in `pool` must already be normalised, because they are compared as they
// stand.
QList<MailSuggestion> MailDirectory::rankSuggestions(const QList<MailSuggestion>& pool, const QString& query,
                                                     const QStringList& exclude) const
{
    const QString needle = normalised(query);
    if (needle.isEmpty())
        return {};
    QSet<QString> excluded;
    for (const QString& address : exclude)
        excluded.insert(normalised(address));
    QList<MailSuggestion> candidates = pool;
    const std::optional<MailSuggestion> own = meSuggestion();
    if (own)
        candidates.append(*own);
    struct Ranked {
        MailSuggestion suggestion;
        bool own;
        bool prefix;
        QString name;
    };
    QList<Ranked> kept;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const MailSuggestion& candidate = candidates[i];
        if (std::any_of(candidate.aliases.begin(), candidate.aliases.end(),
                        [&](const QString& alias) { return excluded.contains(alias); }))
            continue;
        const QString name = candidate.display.toLower();
        const QString nickname = candidate.nickname.value_or(QString()).toLower();
        const bool matches = name.contains(needle) || nickname.contains(needle)
                             || std::any_of(candidate.aliases.begin(), candidate.aliases.end(),
                                            [&](const QString& alias) { return alias.contains(needle); });
        if (!matches)
            continue;
        // The own suggestion was appended last, so its position identifies it; `pool` has to stay
        // ahead of it.
        const bool isOwn = own && i == candidates.size() - 1;
        kept.append({candidate, isOwn, name.startsWith(needle) || candidate.alias.toLower().startsWith(needle), name});
    }
    // The own person comes first, then prefix matches, then names in order. For "be", "Berta"
    // precedes "Abel" because only "Berta" starts with it. A nickname can match but does not count
    // as a prefix, and full ties keep the pool's order.
    std::stable_sort(kept.begin(), kept.end(), [](const Ranked& a, const Ranked& b) {
        if (a.own != b.own)
            return a.own;
        if (a.prefix != b.prefix)
            return a.prefix;
        return a.name < b.name;
    });
    QList<MailSuggestion> result;
    for (qsizetype i = 0; i < kept.size() && i < 4; ++i)
        result.append(kept[i].suggestion);
    return result;
}

// The pool is an array because its order matters; a JSON object sorts its keys, so the people's
// registration order does not survive. Pictures are left out.
QJsonObject MailDirectory::snapshot() const
{
    QJsonObject people;
    for (const QString& key : m_peopleOrder) {
        const MailPerson person = m_people.value(key);
        people.insert(key, QJsonArray{person.address, person.name});
    }
    QJsonArray suggestions;
    for (const MailSuggestion& suggestion : suggestionPool())
        suggestions.append(suggestion.toJson());
    return QJsonObject{
        {QStringLiteral("me"), QJsonArray{m_me.address, m_me.name}},
        {QStringLiteral("people"), people},
        {QStringLiteral("suggestions"), suggestions},
    };
}

// Replaces the own person and the people, and returns the stored suggestions for use as a pool in
// rankSuggestions. Registered contacts, groups and uids stay untouched. Absent entries read as
// empty text, and suggestions that cannot be parsed are skipped.
QList<MailSuggestion> MailDirectory::applySnapshot(const QJsonObject& snapshot)
{
    const QJsonArray me = snapshot.value(QLatin1String("me")).toArray();
    m_me = MailPerson{me.at(0).toString(), me.at(1).toString(), std::nullopt};
    m_people.clear();
    m_peopleOrder.clear();
    const QJsonObject people = snapshot.value(QLatin1String("people")).toObject();
    for (auto it = people.begin(); it != people.end(); ++it) {
        const QJsonArray pair = it.value().toArray();
        m_peopleOrder.append(it.key());
        m_people.insert(it.key(), MailPerson{pair.at(0).toString(), pair.at(1).toString(), std::nullopt});
    }
    QList<MailSuggestion> suggestions;
    for (const QJsonValue& value : snapshot.value(QLatin1String("suggestions")).toArray()) {
        if (const std::optional<MailSuggestion> suggestion = MailSuggestion::fromJson(value.toObject()))
            suggestions.append(*suggestion);
    }
    return suggestions;
}

} // namespace mervanta

#include "moc_mail_directory.cpp"
