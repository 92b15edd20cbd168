#pragma once

// The mail address directory of one engine: the user's own address and every
// contact and group the mail store has seen, mapping addresses (aliases,
// trimmed and lower-cased) to contacts and user ids and back, ranking
// recipient suggestions, and packed into a JSON snapshot for pop-out windows,
// which rebuild their own directory from it. Each engine holds its own,
// owned by the engine's context object (`MailDirectory::of`); nothing here is
// process-wide.

#include "api/contacts/uid.h"
#include "api/handles/handle_types.h"
#include "app/mail/engine/mail_models.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mervanta {

// What the directory keeps of a contact or group.
struct MailDirectoryContact {
    Uid uid;
    QString display;
    std::optional<QString> nickname;
    QString mainAlias;
    // The other aliases, in the contact's order.
    QStringList aliases;
    bool group = false;
    // The core snapshot it was read from, when there is one.
    std::optional<Contact> handle;

    // Reads the getters of a contact snapshot.
    static MailDirectoryContact of(const Contact& contact);

    // The name lists and cards show: the display name, else the main alias.
    QString shownName() const { return display.isEmpty() ? mainAlias : display; }
};

// The user as the directory knows them.
struct MailDirectoryMe {
    Uid uid;
    QString mainAlias;
    std::optional<QString> displayName;
    std::optional<QUuid> picture;
};

class MailDirectory : public QObject {
    Q_OBJECT

public:
    explicit MailDirectory(QObject* parent = nullptr);

    // The directory owned by an engine's context object (the shell passes
    // its EngineContext), made on first use.
    static MailDirectory& of(QObject& engineContext);

    // The text form of an identifier (the core library's); tests replace it.
    std::function<QString(const Uid&)> uidText;
    // Reads that text form back (none for another text); tests replace it.
    std::function<std::optional<Uid>(const QString&)> uidFromText;

    const MailPerson& me() const { return m_me; }
    const std::optional<Uid>& ownUid() const { return m_ownUid; }

    void registerMe(const MailDirectoryMe& me);
    void registerContact(const MailDirectoryContact& contact);
    void registerGroup(const MailDirectoryContact& group);
    // Empties every map, forgets the own uid and puts the placeholder back.
    void clear();

    const MailDirectoryContact* contactFor(const QString& address) const;
    // The own uid for the user's address, else the contact's.
    std::optional<Uid> uidFor(const QString& address) const;
    QString addressFor(const Uid& uid) const;
    // Whether the uid has a registered address (the user's or a contact's).
    bool knowsUid(const Uid& uid) const { return m_uidAddresses.contains(uid); }
    bool isMe(const QString& address) const;
    bool contains(const QString& address) const;
    // The user for their address, else the registered person, else a person
    // named by the address itself.
    MailPerson personFor(const QString& address) const;
    // The address, or the contact's first alias with "@", or its main alias.
    QString preferredAddress(const QString& address) const;
    // `addresses` then each of `more` whose key (uid text, else the
    // normalised address) is not present yet.
    QStringList mergeAddresses(const QStringList& addresses, const QStringList& more) const;
    // The registered group whose uid text is `id`, or none.
    const MailDirectoryContact* groupFor(const QString& id) const;

    static MailSuggestion suggestionOf(const MailDirectoryContact& contact);
    // Groups in registration order, then each contact once.
    QList<MailSuggestion> suggestionPool() const;
    std::optional<MailSuggestion> meSuggestion() const;
    // At most 4: the user first, then names or aliases starting with the
    // query, then by name.
    QList<MailSuggestion> rankSuggestions(const QList<MailSuggestion>& pool, const QString& query,
                                          const QStringList& exclude) const;
    QList<MailSuggestion> contactSuggestions(const QString& query, const QStringList& exclude) const
    {
        return rankSuggestions(suggestionPool(), query, exclude);
    }

    // {"me": [address, name], "people": {address: [address, name]},
    //  "suggestions": [...]}
    QJsonObject snapshot() const;
    // Replaces the user and the people from a snapshot; gives its suggestions.
    QList<MailSuggestion> applySnapshot(const QJsonObject& snapshot);

    static QString normalised(const QString& address) { return address.trimmed().toLower(); }

private:
    MailPerson m_me;
    std::optional<Uid> m_ownUid;
    // Insertion-ordered maps: a key list beside each hash.
    QHash<QString, MailPerson> m_people;
    QStringList m_peopleOrder;
    QHash<QString, MailDirectoryContact> m_aliasContacts;
    QStringList m_aliasOrder;
    QHash<Uid, QString> m_uidAddresses;
    QHash<Uid, MailDirectoryContact> m_groups;
    QList<Uid> m_groupOrder;
};

} // namespace mervanta
