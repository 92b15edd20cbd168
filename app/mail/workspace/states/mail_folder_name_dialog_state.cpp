/*
 * Keeps the typed folder name, the taken names and the present name, and emits changed only when a
 * setter brings a different value. Whether the name is taken or valid is not stored: each read
 * runs the check again on the three current values.
 */
#include "app/mail/workspace/states/mail_folder_name_dialog_state.h"

#include "app/mail/workspace/engine/mail_workspace_layout.h"

namespace mervanta {

namespace mail_folder_name_detail {

// An empty present name is passed on as no name, which tells a new folder from a rename.
MailFolderNameCheck check(const QString& text, const QStringList& taken, const QString& current)
{
    return mailCheckFolderName(text, QSet<QString>(taken.begin(), taken.end()),
                               current.isEmpty() ? std::nullopt : std::optional<QString>(current));
}

} // namespace mail_folder_name_detail

void MailFolderNameDialogState::setTakenNames(const QStringList& names)
{
    if (names == m_taken)
        return;
    m_taken = names;
    emit changed();
}

void MailFolderNameDialogState::setCurrentName(const QString& name)
{
    if (name == m_current)
        return;
    m_current = name;
    emit changed();
}

void MailFolderNameDialogState::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit changed();
}

bool MailFolderNameDialogState::taken() const
{
    return mail_folder_name_detail::check(m_text, m_taken, m_current).taken;
}

bool MailFolderNameDialogState::valid() const
{
    return mail_folder_name_detail::check(m_text, m_taken, m_current).valid;
}

} // namespace mervanta

#include "moc_mail_folder_name_dialog_state.cpp"
