#pragma once

// The picker routes' argument: the caller's participant list (shared, the
// picker changes it in place), the mode and whether groups are hidden.
// Done announces `finished(changed)`; leaving the page otherwise announces
// nothing, which callers take as an unchanged selection.

#include "app/widgets/participant_list.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class SelectParticipantsExtra : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::ParticipantList* participants READ participants WRITE setParticipants NOTIFY changed)
    // SelectionType: 0 groups, 1 contact, 2 forward, 3 share.
    Q_PROPERTY(int selectionType MEMBER m_selectionType NOTIFY changed)
    Q_PROPERTY(bool hideGroups MEMBER m_hideGroups NOTIFY changed)

public:
    explicit SelectParticipantsExtra(QObject* parent = nullptr) : QObject(parent) {}

    ParticipantList* participants() const { return m_participants; }
    void setParticipants(ParticipantList* participants)
    {
        m_participants = participants;
        emit changed();
    }
    int selectionType() const { return m_selectionType; }
    bool hideGroups() const { return m_hideGroups; }
    void setSelectionType(int type) { m_selectionType = type; emit changed(); }
    void setHideGroups(bool hide) { m_hideGroups = hide; emit changed(); }

signals:
    void changed();
    // The picker's result: whether the list differs from the opening copy.
    void finished(bool changed);

private:
    QPointer<ParticipantList> m_participants;
    int m_selectionType = 1;
    bool m_hideGroups = false;
};

} // namespace mervanta
