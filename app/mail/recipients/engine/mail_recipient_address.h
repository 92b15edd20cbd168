#pragma once

// What an address chip shows and how dropped or expanded addresses join a
// field, read from the mail address directory.

#include <QString>
#include <QStringList>

namespace mervanta {

class MailDirectory;

// The address, trimmed and lower-cased, is the user's own or known in the
// directory.
bool isMailRecipient(const MailDirectory& directory, const QString& address);

// A chip's label for an address that is not the user's own: the
// directory's display name when the address is known, else the address as
// typed.
QString mailRecipientLabel(const MailDirectory& directory, const QString& address);

// `addresses` then each of `more` not present yet, compared without regard
// to case (and, with a directory, by the contact an address belongs to).
QStringList mailMergeAddresses(const MailDirectory* directory, const QStringList& addresses,
                               const QStringList& more);

} // namespace mervanta
