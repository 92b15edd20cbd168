/*
 * Turns a conversation and the address directory into the texts that list rows and sender lines
 * show. The shown person is chosen first, and the names line starts from that choice and then
 * leaves the same address out of the rest. Nothing is stored, so texts follow the directory as it
 * is at the time of the call.
 */
#include "app/mail/models/mail_list_rows.h"

#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_typography.h"

#include <QJsonObject>
#include <QJsonValue>

namespace mervanta {

MailPerson mailShownPerson(const MailConversation& row, const MailDirectory& directory, const MailListTexts& texts)
{
    const MailMessage& latest = row.latest();
    if (!directory.isMe(latest.from))
        return directory.personFor(latest.from);
    const QString me = directory.me().address;
    const QStringList others = row.participants(me);
    // Each address is still put to isMe, so that one the directory counts as the user's is not
    // shown as another person.
    for (const QString& address : others) {
        if (!directory.isMe(address))
            return directory.personFor(address);
    }
    const QStringList recipients = latest.to + latest.cc + latest.bcc;
    for (const QString& address : recipients) {
        if (directory.isMe(address)) {
            // Works on a copy: the address stays the user's own and only the name is replaced.
            MailPerson you = directory.me();
            you.name = texts.you;
            return you;
        }
    }
    return MailPerson{QString::fromLatin1(mailUndisclosedAddress), texts.undisclosed, std::nullopt};
}

QString mailRowNames(const MailConversation& row, const MailDirectory& directory, const MailListTexts& texts)
{
    const MailPerson shown = mailShownPerson(row, directory, texts);
    QStringList names{shown.name};
    for (const QString& address : row.participants(directory.me().address)) {
        if (address == shown.address || directory.isMe(address))
            continue;
        // The shown person counts towards the limit. The check runs only when a further name is
        // waiting, so exactly as many names as the limit allows end without the ellipsis.
        if (names.size() == mailShownAddressLimit) {
            names.append(QStringLiteral("\u2026"));
            break;
        }
        names.append(directory.personFor(address).name);
    }
    return names.join(QStringLiteral(", "));
}

QString mailPreviewText(const std::optional<MailContent>& content)
{
    if (!content)
        return {};
    // Built op by op and left as soon as it is long enough: a large body is
    // neither joined whole nor searched for white space past the preview.
    QString text;
    bool space = false;
    for (const MailDeltaOp& op : content->body.ops()) {
        if (!op.isInsert() || op.isEmbed())
            continue;
        for (const QChar c : op.text) {
            if (c.isSpace()) {
                // A space is only noted here and written before the next visible character, so
                // leading and trailing white space vanish: " a \n b " becomes "a b". The note
                // carries over from one operation to the next.
                space = !text.isEmpty();
                continue;
            }
            if (space)
                text += QLatin1Char(' ');
            space = false;
            text += c;
        }
        // Tested after a whole operation, so the text may run past the limit and is cut below.
        if (text.size() >= mailPreviewLength)
            break;
    }
    if (text.size() > mailPreviewLength) {
        // If the cut falls inside a surrogate pair, the preview ends one unit shorter, at 999.
        text.truncate(mailPreviewLength);
        // A character made of two code units is kept whole or left out.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

QString mailRowPreview(const MailConversation& row, const QString& preview, const MailDirectory& directory,
                       const MailListTexts& texts)
{
    if (directory.isMe(row.latest().from))
        return texts.you + QStringLiteral(": ") + preview;
    return preview;
}

QString mailSenderLabel(const QString& address, const MailDirectory& directory, const QString& you)
{
    if (directory.isMe(address))
        return you;
    const QString name = directory.personFor(address).name;
    const QString preferred = directory.preferredAddress(address);
    // When the name is the address itself, it is shown once and not repeated in brackets.
    if (preferred == name)
        return name;
    return name + QStringLiteral(" <") + preferred + QLatin1Char('>');
}

} // namespace mervanta
