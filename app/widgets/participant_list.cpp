/*
 * Keeps the uids in order and emits uidsChanged only when a call alters them.
 */
#include "app/widgets/participant_list.h"

namespace mervanta {

ParticipantList::ParticipantList(QObject* parent) : QObject(parent) {}

void ParticipantList::setUids(const QStringList& uids)
{
    if (uids == m_uids)
        return;
    m_uids = uids;
    emit uidsChanged();
}

void ParticipantList::setSelected(const QString& uid, bool selected)
{
    // Already as wanted; this also keeps a uid from being appended twice.
    if (selected == m_uids.contains(uid))
        return;
    if (selected)
        m_uids.append(uid);
    else
        m_uids.removeAll(uid);
    emit uidsChanged();
}

} // namespace mervanta

#include "moc_participant_list.cpp"
