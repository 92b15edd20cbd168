#pragma once

// The contact picker page: the dashboard in picking mode over the caller's
// participant list, with the mode's title and a Done button. Keeps a copy
// of the list as it was when the page opened, to tell the caller whether
// the selection changed.

#include "app/contacts/states/contact_dashboard_state.h"
#include "app/widgets/participant_list.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class SelectParticipantsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The caller's list; the opening copy is taken when it is set.
    Q_PROPERTY(mervanta::ParticipantList* participants READ participants WRITE setParticipants NOTIFY participantsChanged)
    Q_PROPERTY(mervanta::ContactDashboardState::SelectionType selectionType READ selectionType WRITE setSelectionType
                   NOTIFY selectionTypeChanged)
    // The catalogue key of the page's title.
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY selectionTypeChanged)

public:
    explicit SelectParticipantsState(QObject* parent = nullptr);

    ParticipantList* participants() const { return m_participants; }
    void setParticipants(ParticipantList* participants);
    ContactDashboardState::SelectionType selectionType() const { return m_selectionType; }
    void setSelectionType(ContactDashboardState::SelectionType type);
    QString titleKey() const;

    // True when the list's length differs from the opening copy's, or when
    // it holds a uid the copy does not; order does not count.
    Q_INVOKABLE bool hasListChanged() const;
    // Done: logs the confirmation and answers `changed` for the result.
    Q_INVOKABLE bool done();

signals:
    void participantsChanged();
    void selectionTypeChanged();

private:
    QPointer<ParticipantList> m_participants;
    QStringList m_opening;
    ContactDashboardState::SelectionType m_selectionType = ContactDashboardState::SelectionType::contact;
};

} // namespace mervanta
