/*
 * Fills a list model with the favourite contacts that the core's contact list gives. Construction
 * subscribes to a stream of snapshots; each snapshot starts a coroutine that reads its contacts
 * one after another and then replaces the rows in a single model reset. A generation number,
 * raised for each snapshot, makes an older read stop once a newer one has begun, so rows of two
 * snapshots do not mix. Without core access, or when the contact list throws, the model stays
 * empty.
 */
#include "app/mail/workspace/models/mail_favorites_model.h"

#include "api/async/detached_task.h"
#include "app/mail/engine/mail_core_access.h"
#include "app/mail/engine/mail_first_within.h"
#include "app/mail/engine/mail_store.h"

#include <QPointer>

namespace mervanta {

namespace mail_favorites_detail {

// The started store's core access; none while stopped or signed out.
std::shared_ptr<MailCoreAccess> storeAccess()
{
    MailStore& store = MailStore::instance();
    // Access is asked for only once the store has been started. An exception turns into null as
    // well, which subscribe takes as nothing to list.
    if (store.startCount() < 1)
        return nullptr;
    try {
        return store.coreAccess();
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace mail_favorites_detail

MailFavoritesModel::MailFavoritesModel(QObject* parent)
    : MailFavoritesModel(mail_favorites_detail::storeAccess(), parent)
{
}

MailFavoritesModel::MailFavoritesModel(std::shared_ptr<MailCoreAccess> access, QObject* parent)
    : QAbstractListModel(parent), m_access(std::move(access))
{
    subscribe();
}

MailFavoritesModel::~MailFavoritesModel() = default;

void MailFavoritesModel::subscribe()
{
    if (!m_access)
        return;
    // The listener holds a guarded pointer instead of this, so a snapshot delivered after the
    // model is gone is dropped.
    QPointer<MailFavoritesModel> self(this);
    std::optional<Stream<MailContactSnapshot>> favorites;
    try {
        favorites = m_access->contactList(ContactFilter::favorites);
    } catch (const std::exception&) {
        return; // no session: the strip stays empty
    }
    // An error of the stream is ignored: the rows read last stay as they are.
    m_subscription = favorites->listen(
        [self](MailContactSnapshot snapshot) {
            if (self)
                DetachedTask::start(self->read(std::move(snapshot), ++self->m_generation));
        },
        [](std::exception_ptr) {});
}

// A contact that throws or gives no value is skipped and the order of the rest kept, so 5 contacts
// with one failure make 4 rows.
QCoro::Task<void> MailFavoritesModel::read(MailContactSnapshot snapshot, int generation)
{
    QPointer<MailFavoritesModel> self(this);
    QList<MailDirectoryContact> contacts;
    for (int64_t index = 0; index < snapshot.length; ++index) {
        std::optional<MailDirectoryContact> contact;
        try {
            Stream<MailDirectoryContact> item = snapshot.get(index);
            contact = co_await firstWithin(std::move(item), kMailCommandWait);
        } catch (...) {
        }
        // The model may be destroyed or a newer snapshot may arrive during the wait. The pointer
        // is tested first because m_generation belongs to the model. If read 1 is waiting when
        // snapshot 2 comes, m_generation is 2 and read 1 ends without touching the rows.
        if (!self || generation != m_generation)
            co_return;
        if (contact)
            contacts.append(*contact);
    }
    // Compared before the move below, after which the old size is lost.
    const bool countChanges = contacts.size() != m_contacts.size();
    beginResetModel();
    m_contacts = std::move(contacts);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int MailFavoritesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MailFavoritesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_contacts.size())
        return {};
    const MailDirectoryContact& contact = m_contacts[index.row()];
    switch (role) {
    case DisplayRole: return contact.shownName();
    case AliasRole: return contact.mainAlias;
    case UidRole: return contact.uid.value().toString(QUuid::WithoutBraces);
    default: return {};
    }
}

QHash<int, QByteArray> MailFavoritesModel::roleNames() const
{
    return {{DisplayRole, "name"}, {AliasRole, "alias"}, {UidRole, "uid"}};
}

std::optional<MailDirectoryContact> MailFavoritesModel::contactAt(int row) const
{
    if (row < 0 || row >= m_contacts.size())
        return std::nullopt;
    return m_contacts[row];
}

} // namespace mervanta

#include "moc_mail_favorites_model.cpp"
