#pragma once

// The state of the contact dashboard: the one list of contacts, favourites,
// groups and (when picking) conversations. Browsing mode (no participant
// list) is the shell's contacts page with its multi-selection; picking mode
// ticks rows by changing the caller's participant list in place.

#include "app/contacts/engine/contact_summary.h"
#include "app/routing/app_router.h"
#include "app/widgets/participant_list.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace mervanta {

class ContactShareView;

class ContactDashboardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Set once, before the view is shown: null for browsing mode.
    Q_PROPERTY(mervanta::ParticipantList* participants READ participants WRITE setParticipants NOTIFY modeChanged)
    Q_PROPERTY(SelectionType selectionType READ selectionType WRITE setSelectionType NOTIFY modeChanged)
    Q_PROPERTY(bool hideGroups READ hideGroups WRITE setHideGroups NOTIFY modeChanged)
    Q_PROPERTY(bool picking READ picking NOTIFY modeChanged)
    // Uid text of the conversation open beside the shell's side panel.
    Q_PROPERTY(QString openConversationUid READ openConversationUid WRITE setOpenConversationUid NOTIFY
                   openConversationUidChanged)
    // The visible tabs by kind: "conversations", "contacts", "favorites", "groups".
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY modeChanged)
    Q_PROPERTY(int tabIndex READ tabIndex WRITE selectTab NOTIFY tabChanged)
    Q_PROPERTY(QString currentTab READ currentTab NOTIFY tabChanged)
    // The contact filter of the list shown in the contact tabs, as the core
    // library's ContactFilter index.
    Q_PROPERTY(int contactFilter READ contactFilter NOTIFY contactFilterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool multiSelectActive READ multiSelectActive NOTIFY multiSelectChanged)
    // The multi-selected uids, in selection order.
    Q_PROPERTY(QStringList selectedUids READ selectedUids NOTIFY multiSelectChanged)
    // Share is offered while no selected contact is a group.
    Q_PROPERTY(bool shareAllowed READ shareAllowed NOTIFY multiSelectChanged)

public:
    enum class SelectionType { groups, contact, forward, share };
    Q_ENUM(SelectionType)

    explicit ContactDashboardState(QObject* parent = nullptr);

    ParticipantList* participants() const { return m_participants; }
    void setParticipants(ParticipantList* participants);
    SelectionType selectionType() const { return m_selectionType; }
    void setSelectionType(SelectionType type);
    bool hideGroups() const { return m_hideGroups; }
    void setHideGroups(bool hide);
    bool picking() const { return m_participants != nullptr; }
    QString openConversationUid() const { return m_openConversationUid; }
    void setOpenConversationUid(const QString& uid);

    QStringList tabs() const;
    int tabIndex() const { return m_tabIndex; }
    QString currentTab() const;
    int contactFilter() const { return m_contactFilter; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    // The width each tab counts: its label's width in `font` plus 24 pixels.
    Q_INVOKABLE QList<qreal> tabWidths(const QStringList& labels, const QFont& font) const;

    // Choosing a tab cancels the multi-selection and, for the contact tabs,
    // sets the filter of the contact list.
    Q_INVOKABLE void selectTab(int index);

    // Row rules.
    bool matches(const ContactSummary& contact) const { return contactMatchesSearch(contact, m_searchText); }
    Q_INVOKABLE bool isTicked(const QString& uid) const;
    Q_INVOKABLE bool isHighlighted(const QString& uid) const;
    // A tap on a contact row: toggles it while selection is handled (picking
    // mode or an active multi-selection); otherwise logs the tap and asks to
    // open the chat.
    Q_INVOKABLE void tapContact(const QString& uid, const QString& displayName, bool isGroup);
    // The row's check box, or a toggle.
    Q_INVOKABLE void setContactSelected(const QString& uid, bool isGroup, bool selected);
    // A secondary click on a row: starts the multi-selection (browsing only).
    Q_INVOKABLE void startMultiSelect(const QString& uid, bool isGroup);
    Q_INVOKABLE void cancelMultiSelect();
    bool multiSelectActive() const { return m_multiSelectActive; }
    QStringList selectedUids() const { return m_selectedUids; }
    bool shareAllowed() const;
    // Delete in the selection bar: logs the count, deletes the selected
    // contacts one after another (each after the previous one's answer),
    // then ends the selection. A failing deletion stops there: the ones
    // before it stay deleted, the selection stays, the failure goes to the
    // global error handling.
    Q_INVOKABLE void deleteSelected();
    // Deleting one contact by uid text (the core's by default; tests).
    void setDeleteContact(std::function<QCoro::Task<void>(QString uid)> remove) { m_deleteContact = std::move(remove); }
    QStringList takeSelectionForDelete();
    // Share in the selection bar: cancels the selection, then shares the
    // selected contacts (ContactService.shareContacts: the contact picker
    // chooses the conversations that receive them).
    Q_INVOKABLE void shareSelected(mervanta::AppRouter* router);
    // Sharing contacts by uid text (the contact service's by default; tests).
    using ShareContacts = std::function<QCoro::Task<void>(QStringList uids, std::shared_ptr<ContactShareView> view)>;
    void setShareContacts(ShareContacts share) { m_shareContacts = std::move(share); }
    QStringList takeSelectionForShare();

signals:
    void modeChanged();
    void openConversationUidChanged();
    void tabChanged();
    void contactFilterChanged();
    void searchTextChanged();
    void multiSelectChanged();
    // The view goes to this route.
    void navigate(const QString& location);
    // The selection bar is to be shown (or updated) or removed.
    void publishSelection();
    void hideSelection();

private:
    QCoro::Task<void> runDelete(QStringList uids);
    void setMultiSelected(const QString& uid, bool isGroup, bool selected);

    QPointer<ParticipantList> m_participants;
    SelectionType m_selectionType = SelectionType::contact;
    bool m_hideGroups = false;
    QString m_openConversationUid;
    int m_tabIndex = 0;
    int m_contactFilter;
    QString m_searchText;
    bool m_multiSelectActive = false;
    QStringList m_selectedUids;
    QStringList m_selectedGroups;
    std::function<QCoro::Task<void>(QString uid)> m_deleteContact;
    ShareContacts m_shareContacts;
};

} // namespace mervanta
