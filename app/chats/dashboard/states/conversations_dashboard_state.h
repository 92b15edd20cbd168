#pragma once

#include "api/async/stream.h"
#include "api/async/stream_subscription.h"
#include "api/contacts/uid.h"
#include "api/conversations/conversation_list_entry.h"
#include "api/handles/handle_types.h"
#include "app/chats/dashboard/models/conversation_list_model.h"
#include "app/routing/app_router.h"
#include "app/widgets/followed_localization_scope.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace mervanta {

class ContactShareView;
class ConversationRow;
class ServiceCore;

// The conversations dashboard: the list of every conversation of the
// signed-in user over the conversation-list stream this view opens, the
// search text, the selection of conversations with its actions (mark read,
// share the peers, hide, delete the contents) and the conversations deleted
// from this view, which stay hidden, whatever later snapshots list, for as
// long as this state lives. Nothing here is stored: a new dashboard starts
// empty.
//
// The selection bar is published through DashboardSelection with this state
// as owner; the shell cancels it on a tab switch. Every action works on its
// own copy of the selection, one command at a time, each awaited before the
// next; a command that fails stops its action there (the selection and the
// bar stay) and its error goes to the global error hook.
class ConversationsDashboardState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(mervanta::ConversationListModel* model READ model CONSTANT)
    // The engine's catalogue scope (EngineContext.l10n), for the previews.
    Q_PROPERTY(mervanta::LocalizationScope* l10n READ l10n WRITE setL10n NOTIFY l10nChanged)
    Q_PROPERTY(mervanta::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    // The uid text of the conversation open beside the list (wide layout).
    Q_PROPERTY(QString openUid READ openUid WRITE setOpenUid NOTIFY openUidChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // A first snapshot has arrived; until then the view shows nothing.
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY snapshotChanged)
    Q_PROPERTY(bool selecting READ selecting NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    // The bar's Read action: some selected conversation has something unread.
    Q_PROPERTY(bool markReadShown READ markReadShown NOTIFY selectionChanged)
    // The bar's Share action: no selected peer is a group.
    Q_PROPERTY(bool shareShown READ shareShown NOTIFY selectionChanged)
    // The component that makes the selection bar, given by the view.
    Q_PROPERTY(QQmlComponent* selectionBar READ selectionBar WRITE setSelectionBar NOTIFY selectionBarChanged)

public:
    static constexpr const char* screen = "conversations";

    // What the dashboard asks of the core.
    struct Core {
        std::function<Stream<ConversationList>()> conversationList;
        std::function<Stream<Contact>(const Uid&)> contact;
        std::function<Stream<Conversation>(const ConversationList&, const Uid&)> conversation;
        // The services that share contacts.
        std::function<std::shared_ptr<ServiceCore>()> serviceCore;
        // Over App.messaging(), and the services over CoreService's session.
        static Core ofMessaging();
    };

    // One selected conversation, as its row had it when it was selected.
    struct Selected {
        QString uidText;
        Contact contact;
        Conversation conversation;
        ConversationListEntry entry;
        bool isGroup = false;
        bool hasUnread() const { return entry.hasUnread(); }
    };

    explicit ConversationsDashboardState(QObject* parent = nullptr);
    ConversationsDashboardState(Core core, QObject* parent = nullptr);
    ~ConversationsDashboardState() override;

    void classBegin() override {}
    // Starts the stream once the view has set its properties.
    void componentComplete() override { start(); }
    // Opens the conversation-list stream (once); nothing without a session.
    void start();

    ConversationListModel* model() const { return m_model; }
    LocalizationScope* l10n() const;
    void setL10n(LocalizationScope* scope);
    AppRouter* router() const { return m_router; }
    void setRouter(AppRouter* router);
    const QString& openUid() const { return m_openUid; }
    void setOpenUid(const QString& uid);
    const QString& searchText() const { return m_search; }
    void setSearchText(const QString& text);
    bool hasSnapshot() const { return m_hasSnapshot; }
    bool selecting() const { return m_selecting; }
    int selectedCount() const { return int(m_selection.size()); }
    bool markReadShown() const;
    bool shareShown() const;
    QQmlComponent* selectionBar() const { return m_selectionBar; }
    void setSelectionBar(QQmlComponent* component);
    const QList<Selected>& selection() const { return m_selection; }
    const QSet<QString>& deleted() const { return m_deleted; }

    // Pointer actions on the row at `index`: a click opens the chat, or
    // while selecting adds or removes the row; a secondary click starts the
    // selection, or adds the row to it. A row whose contact (for a click
    // that opens the chat) or conversation (for the selection) has not
    // arrived ignores them.
    Q_INVOKABLE void tap(int index);
    Q_INVOKABLE void secondaryTap(int index);

    Q_INVOKABLE void cancelSelection();
    // The bar's actions, started without waiting.
    Q_INVOKABLE void markSelectedRead();
    Q_INVOKABLE void shareSelected();
    Q_INVOKABLE void hideSelected();
    Q_INVOKABLE void clearSelected();

    // The actions themselves; what escapes is the caller's.
    QCoro::Task<void> markRead();
    QCoro::Task<void> share();
    QCoro::Task<void> hide();
    QCoro::Task<void> clear();

    // Where Share asks for the target conversations: by default the
    // participant picker, pushed on the router, shown while this state
    // lives. Tests may give their own.
    std::function<std::shared_ptr<ContactShareView>()> shareView;

signals:
    void l10nChanged();
    void routerChanged();
    void openUidChanged();
    void searchTextChanged();
    void snapshotChanged();
    void selectionChanged();
    void selectionBarChanged();

private:
    void takeSnapshot(ConversationList snapshot);
    // The row at `index` as a selection entry, when it has its contact and
    // its conversation.
    std::optional<Selected> selectedAt(int index) const;
    void select(const Selected& selected);
    void deselect(const QString& uidText);
    void selectionUpdated();
    void publishSelection();
    std::shared_ptr<ContactShareView> makeShareView();

    Core m_core;
    ConversationListModel* m_model;
    FollowedLocalizationScope m_l10n;
    QPointer<AppRouter> m_router;
    QPointer<QQmlComponent> m_selectionBar;
    QString m_openUid;
    QString m_search;
    bool m_started = false;
    bool m_hasSnapshot = false;
    bool m_selecting = false;
    QList<Selected> m_selection;
    QSet<QString> m_deleted;
    StreamSubscription m_subscription;
};

} // namespace mervanta
