#pragma once

// What a contact row shows and searches: the getters of one contact
// snapshot, read once when it arrives.

#include <QString>
#include <QStringList>

#include <optional>

namespace mervanta {

struct ContactSummary {
    QString uid; // text form
    QString display;
    std::optional<QString> nickname;
    QStringList aliases;
    QString mainAlias;
    bool isGroup = false;
    // A row of the picker's Chats tab: the preview of the conversation's
    // last item, shown in place of the main alias.
    std::optional<QString> conversationPreview;

    // The nickname, else the display name.
    QString title() const { return nickname ? *nickname : display; }
    QString subtitle() const { return conversationPreview ? *conversationPreview : mainAlias; }

    friend bool operator==(const ContactSummary&, const ContactSummary&) = default;
};

// Whether a contact matches the dashboard's search text: an empty text
// matches all; otherwise the lower-cased text must be contained in the
// lower-cased display name, nickname or one of the aliases. Nothing is
// trimmed: a trailing blank must match a blank.
bool contactMatchesSearch(const ContactSummary& contact, const QString& search);

// A contact's searched fields lower-cased once, for matching one contact
// against many search texts by the rule above.
class ContactSearchKey {
public:
    ContactSearchKey() = default;
    explicit ContactSearchKey(const ContactSummary& contact);

    // A search text as `matches` takes it.
    static QString ofSearch(const QString& search) { return search.toLower(); }
    bool matches(const QString& searchKey) const;

private:
    QString m_display;
    std::optional<QString> m_nickname;
    QStringList m_aliases;
};

} // namespace mervanta
