#pragma once

// The call picker of a mail with several contacts among its people: a row
// per contact in the given order (its avatar's contact, display name and
// main alias); picking a row closes the picker and leaves for the
// contact's conversation, where the call is placed.

#include "app/mail/engine/mail_directory.h"
#include "app/mail/workspace/engine/mail_open_conversation.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

class MailReaderState;

class MailCallPickerState : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, AliasRole, ContactRole };

    explicit MailCallPickerState(QObject* parent = nullptr);
    ~MailCallPickerState() override;

    // The program's by default (over the engine the picker lives in).
    void setLeaveHooks(MailLeaveHooks hooks) { m_hooks = std::move(hooks); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_contacts.size()); }

    // The contacts to offer, with the directory that names their uids.
    void setContacts(QList<MailDirectoryContact> contacts, MailDirectory* directory);
    // The contacts of a mail of the reader's conversation.
    Q_INVOKABLE void showFor(mervanta::MailReaderState* reader, const QString& mailId);
    // Calls the contact of a row.
    Q_INVOKABLE void pick(int row);

signals:
    void countChanged();
    // The picker closes (before the call is placed).
    void closeRequested();

private:
    QList<MailDirectoryContact> m_contacts;
    QPointer<MailDirectory> m_directory;
    std::optional<MailLeaveHooks> m_hooks;
};

} // namespace mervanta
