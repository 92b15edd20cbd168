/*
 * Offers a mail's contacts as rows and opens the picked contact's conversation with the call flag
 * set. showFor takes the contacts and their directory from the reader and passes both to
 * setContacts, which swaps them within one model reset. pick needs a valid row and a directory
 * that still exists, and otherwise does nothing.
 */
#include "app/mail/workspace/states/mail_call_picker_state.h"

#include "app/mail/workspace/states/mail_contact_card_state.h"
#include "app/mail/workspace/states/mail_reader_state.h"

namespace mervanta {

MailCallPickerState::MailCallPickerState(QObject* parent)
    : QAbstractListModel(parent)
{
}

MailCallPickerState::~MailCallPickerState() = default;

int MailCallPickerState::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MailCallPickerState::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_contacts.size())
        return {};
    const MailDirectoryContact& contact = m_contacts[index.row()];
    switch (role) {
    case NameRole: return contact.shownName();
    case AliasRole: return contact.mainAlias;
    case ContactRole: return mailAvatarContact(contact);
    default: return {};
    }
}

QHash<int, QByteArray> MailCallPickerState::roleNames() const
{
    return {{NameRole, "name"}, {AliasRole, "alias"}, {ContactRole, "contact"}};
}

void MailCallPickerState::setContacts(QList<MailDirectoryContact> contacts, MailDirectory* directory)
{
    const bool countChanges = contacts.size() != m_contacts.size();
    beginResetModel();
    m_contacts = std::move(contacts);
    m_directory = directory;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void MailCallPickerState::showFor(MailReaderState* reader, const QString& mailId)
{
    if (reader)
        setContacts(reader->callContacts(mailId), &reader->directory());
}

void MailCallPickerState::pick(int row)
{
    if (row < 0 || row >= m_contacts.size() || !m_directory)
        return;
    // Hooks given by setLeaveHooks win; otherwise they are looked up at the first pick and kept
    // for later ones.
    if (!m_hooks)
        m_hooks = mailLeaveHooksOf(this);
    // Contact and hooks are copied before closeRequested, so a handler that replaces the rows does
    // not change which contact is opened.
    const MailDirectoryContact contact = m_contacts[row];
    const MailLeaveHooks leaving = *m_hooks;
    emit closeRequested();
    openMailConversation(leaving, *m_directory, contact, true);
}

} // namespace mervanta

#include "moc_mail_call_picker_state.cpp"
