#include "app/contacts/models/contact_list_model.h"

#include "app/contacts/engine/signed_in_messaging.h"
#include "api/contacts/contact_filter.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/core_service.h"
#include "app/widgets/onboarding_catalogue.h"

#include <QPointer>

#include <limits>

namespace mervanta {

ContactListModel::ContactListModel(QObject* parent) : QAbstractListModel(parent) {}

void ContactListModel::follow(int filter)
{
    m_stream.cancel();
    const std::optional<Messaging> messaging = signedInMessaging();
    if (!messaging)
        return;
    QPointer<ContactListModel> self(this);
    // No stream error is caught: the list keeps what it showed.
    m_stream = MessagingCalls::contactList(*messaging, ContactFilter(filter))
                   .listen(
                       [self](ContactList snapshot) {
                           if (self)
                               self->setSnapshot(coreContactRows(snapshot));
                       },
                       [](std::exception_ptr) {});
}

void ContactListModel::followConversations()
{
    m_stream.cancel();
    const std::optional<Messaging> messaging = signedInMessaging();
    const MessagingSession* session = CoreService::instance().session();
    if (!messaging || !session)
        return;
    QPointer<ContactListModel> self(this);
    const ContactList contacts = session->contactList();
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    // No stream error is caught: the list keeps what it showed.
    m_stream = MessagingCalls::conversationList(*messaging)
                   .listen(
                       [self, contacts, texts](ConversationList snapshot) {
                           if (self)
                               self->setSnapshot(coreConversationRows(snapshot, contacts, texts));
                       },
                       [](std::exception_ptr) {});
}

void ContactListModel::setSnapshot(std::shared_ptr<ContactRowSource> snapshot)
{
    beginResetModel();
    m_snapshot = std::move(snapshot);
    const int64_t length = m_snapshot ? m_snapshot->length() : 0;
    m_count = int(std::clamp<int64_t>(length, 0, std::numeric_limits<int>::max()));
    endResetModel();
    emit snapshotChanged();
}

int ContactListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count || role != RowIndexRole)
        return {};
    return index.row();
}

QHash<int, QByteArray> ContactListModel::roleNames() const
{
    return {{RowIndexRole, "rowIndex"}};
}

} // namespace mervanta
