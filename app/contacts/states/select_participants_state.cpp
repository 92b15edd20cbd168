/*
 * Holds the picker's mode and the caller's list, and compares that list with the uids it had when
 * it was set. The picker changes the list itself, so done() just reports whether it differs.
 */
#include "app/contacts/states/select_participants_state.h"

#include "app/core/log_service.h"

namespace mervanta {

SelectParticipantsState::SelectParticipantsState(QObject* parent) : QObject(parent) {}

void SelectParticipantsState::setParticipants(ParticipantList* participants)
{
    if (participants == m_participants)
        return;
    m_participants = participants;
    // Taken before the signal, so listeners compare against the new copy. Setting the same list
    // again returns early and keeps the old copy; a null list gives an empty one.
    m_opening = participants ? participants->uids() : QStringList();
    emit participantsChanged();
}

void SelectParticipantsState::setSelectionType(ContactDashboardState::SelectionType type)
{
    if (type == m_selectionType)
        return;
    m_selectionType = type;
    emit selectionTypeChanged();
}

QString SelectParticipantsState::titleKey() const
{
    switch (m_selectionType) {
    case ContactDashboardState::SelectionType::groups: return QStringLiteral("selectGroupParticipants");
    case ContactDashboardState::SelectionType::forward: return QStringLiteral("forwardTo");
    case ContactDashboardState::SelectionType::share: return QStringLiteral("selectShareContacts");
    case ContactDashboardState::SelectionType::contact: break;
    }
    return QStringLiteral("selectContact");
}

bool SelectParticipantsState::hasListChanged() const
{
    const QStringList current = m_participants ? m_participants->uids() : QStringList();
    if (current.size() != m_opening.size())
        return true;
    // With equal lengths and no repeated uid, finding each one is enough: a, b against b, a is
    // unchanged, while a, c against a, b is changed.
    for (const QString& uid : current) {
        if (!m_opening.contains(uid))
            return true;
    }
    return false;
}

bool SelectParticipantsState::done()
{
    LogService::instance().logEvent(QStringLiteral("participants_selection_confirmed"), LogCategory::group,
                                    QStringLiteral("select_group_participants"));
    return hasListChanged();
}

} // namespace mervanta

#include "moc_select_participants_state.cpp"
