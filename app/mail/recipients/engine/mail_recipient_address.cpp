/*
 * Looks addresses up in the form that MailDirectory::normalised gives them, while a label without
 * a known name keeps the spelling that came in.
 */
#include "app/mail/recipients/engine/mail_recipient_address.h"

#include "app/mail/engine/mail_directory.h"

namespace mervanta {

bool isMailRecipient(const MailDirectory& directory, const QString& address)
{
    const QString key = MailDirectory::normalised(address);
    return directory.isMe(key) || directory.contains(key);
}

QString mailRecipientLabel(const MailDirectory& directory, const QString& address)
{
    const QString key = MailDirectory::normalised(address);
    if (!directory.contains(key))
        return address;
    const QString name = directory.personFor(key).name;
    // A known contact may have no name, and the chip then shows the address instead of staying
    // blank.
    return name.isEmpty() ? address : name;
}

QStringList mailMergeAddresses(const MailDirectory* directory, const QStringList& addresses,
                               const QStringList& more)
{
    if (directory)
        return directory->mergeAddresses(addresses, more);
    // Without a directory, only the normalised text decides. Since keys grows with each addition,
    // an address given twice in more joins once, while repeats already in addresses stay.
    QStringList merged = addresses;
    QStringList keys;
    for (const QString& address : addresses)
        keys.append(MailDirectory::normalised(address));
    for (const QString& address : more) {
        const QString key = MailDirectory::normalised(address);
        if (keys.contains(key))
            continue;
        keys.append(key);
        merged.append(address);
    }
    return merged;
}

} // namespace mervanta
