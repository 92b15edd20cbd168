/*
 * Picks what to show for a contact and finds an e-mail address or user name among its aliases. The
 * Contact overloads read the values through ContactCalls and pass them to the plain-value
 * overloads, which hold the rules.
 */
#include "app/utils/contact_aliases.h"

#include "api/contacts/contact_calls.h"

namespace mervanta {

QString contactShownName(const std::optional<QString>& nickname, const QString& display)
{
    // Trimming serves the blank test only; the nickname is returned with its outer spaces.
    if (nickname && !nickname->trimmed().isEmpty())
        return *nickname;
    return display;
}

QString contactShownName(const Contact& contact)
{
    return contactShownName(ContactCalls::nickname(contact), ContactCalls::display(contact));
}

const QRegularExpression& usernamePattern()
{
    // The lookahead refuses digits-only names: "12345" fails, "12345a" passes, and "ab" is too
    // short.
    static const QRegularExpression pattern(QStringLiteral("^(?![0-9]+$)[a-zA-Z0-9_.+-]{3,254}$"));
    return pattern;
}

std::optional<QString> getContactEmail(const QStringList& aliases)
{
    for (const QString& alias : aliases) {
        const QString trimmed = alias.trimmed();
        if (trimmed.contains(QLatin1Char('@'))) {
            return trimmed;
        }
    }
    return std::nullopt;
}

std::optional<QString> getContactUsername(const QStringList& aliases)
{
    for (const QString& alias : aliases) {
        const QString trimmed = alias.trimmed();
        // An alias with "@" is skipped, not an end to the search.
        if (trimmed.contains(QLatin1Char('@'))) {
            continue;
        }
        if (usernamePattern().match(trimmed).hasMatch()) {
            return trimmed;
        }
    }
    return std::nullopt;
}

std::optional<QString> getContactEmail(const Contact& contact)
{
    return getContactEmail(ContactCalls::aliases(contact));
}

std::optional<QString> getContactUsername(const Contact& contact)
{
    return getContactUsername(ContactCalls::aliases(contact));
}

} // namespace mervanta
