#pragma once

// One built row of the contact list: subscribes its contact when the view
// builds it, again when its index or the list's snapshot changes, and
// cancels when the row goes. Decides the row's size (a 56-pixel
// placeholder until the contact arrives, nothing when it does not match
// the search) and its ticked and highlighted marks.

#include "app/contacts/engine/contact_summary.h"
#include "app/contacts/models/contact_list_model.h"
#include "app/contacts/states/contact_dashboard_state.h"

#include "api/async/stream_subscription.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

class ContactRowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::ContactListModel* list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(mervanta::ContactDashboardState* dashboard READ dashboard WRITE setDashboard NOTIFY dashboardChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY contactChanged)
    Q_PROPERTY(QString uid READ uid NOTIFY contactChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY contactChanged)
    Q_PROPERTY(QString title READ title NOTIFY contactChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY contactChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY contactChanged)
    // 0 when collapsed, 56 for the placeholder, -1 for the row's own height.
    Q_PROPERTY(int rowHeight READ rowHeight NOTIFY shapeChanged)
    Q_PROPERTY(bool ticked READ ticked NOTIFY shapeChanged)
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY shapeChanged)

public:
    static constexpr int placeholderHeight = 56;

    explicit ContactRowState(QObject* parent = nullptr);
    ~ContactRowState() override;

    // Row streams open now, over every row state (the benchmark counts them).
    static int openRowStreams();

    ContactListModel* list() const { return m_list; }
    void setList(ContactListModel* list);
    int index() const { return m_index; }
    void setIndex(int index);
    ContactDashboardState* dashboard() const { return m_dashboard; }
    void setDashboard(ContactDashboardState* dashboard);

    bool loaded() const { return m_contact.has_value(); }
    QString uid() const { return m_contact ? m_contact->uid : QString(); }
    QString displayName() const { return m_contact ? m_contact->display : QString(); }
    QString title() const { return m_contact ? m_contact->title() : QString(); }
    QString subtitle() const { return m_contact ? m_contact->subtitle() : QString(); }
    bool isGroup() const { return m_contact && m_contact->isGroup; }
    int rowHeight() const;
    bool ticked() const;
    bool highlighted() const;

    Q_INVOKABLE void tap();
    Q_INVOKABLE void setSelected(bool selected);
    Q_INVOKABLE void secondaryClick();

signals:
    void listChanged();
    void indexChanged();
    void dashboardChanged();
    void contactChanged();
    void shapeChanged();

private:
    void subscribe();
    void unsubscribe();

    QPointer<ContactListModel> m_list;
    int m_index = -1;
    QPointer<ContactDashboardState> m_dashboard;
    std::optional<ContactSummary> m_contact;
    StreamSubscription m_subscription;
    bool m_open = false;
    QMetaObject::Connection m_snapshotConnection;
    QList<QMetaObject::Connection> m_dashboardConnections;
};

} // namespace mervanta
