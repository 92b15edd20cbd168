#pragma once

#include "api/async/stream_subscription.h"
#include "api/conversations/conversation_item.h"
#include "api/handles/handle_types.h"
#include "app/core/ordered_json_map.h"
#include "app/services/contact_share_view.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>

namespace mervanta {

class AppRouter;

// The chat's message selection and its actions: long press starts it,
// taps and check boxes change it, the bar offers what fits the selected
// messages (delete, forward, export, share, copy, edit, reply) and each
// action ends it. Selected attachments are watched until their files are
// complete, as only complete files can be exported or shared; their ids
// are mirrored for dragging files out of the window. Sending the selected
// files by mail (action 8, which the bar never offers) hands their ids to
// the mail feature through a hook.
class ChatSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the chat screen")
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(bool canForward READ canForward NOTIFY changed)
    Q_PROPERTY(bool canExport READ canExport NOTIFY changed)
    Q_PROPERTY(bool canShare READ canShare NOTIFY changed)
    Q_PROPERTY(bool canCopy READ canCopy NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(bool canReply READ canReply NOTIFY changed)

public:
    enum Action { ClearAction = 0, DeleteAction, ForwardAction, ExportAction, ShareAction, CopyAction, EditAction,
                  ReplyAction, MailAction };
    Q_ENUM(Action)
    enum Scope { ForMe = 0, ForEveryone = 1 };
    Q_ENUM(Scope)
    enum class Mark { notAttachment, readyAttachment, pendingAttachment };
    // Mails the attachments of these ids (in selection order) from the
    // chat's router; done once the flow has ended.
    using MailFlow = std::function<QCoro::Task<void>(QList<QUuid> ids, QPointer<AppRouter> router)>;

    struct Hooks {
        // The item of the latest snapshot with that id.
        std::function<std::optional<ConversationItem>(const QString&)> find;
        // The latest conversation snapshot, where commands go.
        std::function<std::optional<Conversation>()> current;
        // The session's conversation list (forward targets).
        std::function<std::optional<ConversationList>()> conversations;
        std::function<AppRouter*()> router;
        std::function<void(const ConversationItem&)> edit;
        std::function<void(const ConversationItem&)> reply;
        std::function<void(const QString&)> setClipboard;
        // Whether the chat page still exists (it goes when a forward
        // navigates away).
        std::function<bool()> pageShown;
        // Opens the participant picker for forward targets on the router:
        // the chosen conversations when the user confirmed, nothing when
        // the picker was left.
        std::function<QCoro::Task<std::optional<ContactShareView::Selection>>(QPointer<QObject> router)> pickTargets;
        // Sends the selected attachments by mail; nothing without it.
        MailFlow mailAttachments;
    };

    // The mail feature's flow, put in place by the shell: the chat reaches
    // no other feature itself. Empty until then.
    static void setMailFlow(MailFlow flow);
    static const MailFlow& mailFlow();

    explicit ChatSelection(Hooks hooks, QObject* parent = nullptr);
    ~ChatSelection() override;

    bool active() const { return m_active; }
    int count() const { return int(m_order.size()); }
    bool canDelete() const { return count() > 0; }
    bool canForward() const;
    bool canExport() const;
    bool canShare() const { return canExport(); }
    bool canCopy() const;
    bool canEdit() const { return editableSelection().has_value(); }
    bool canReply() const { return replyableSelection().has_value(); }
    Q_INVOKABLE bool isSelected(const QString& id) const { return m_items.contains(id); }
    const QStringList& selectedIds() const { return m_order; }
    std::optional<Mark> markOf(const QString& id) const;

    // Gestures of the rows.
    Q_INVOKABLE void longPress(const QString& id);
    // A tap in selection mode toggles the row; false outside selection.
    Q_INVOKABLE bool tap(const QString& id);
    Q_INVOKABLE void setChecked(const QString& id, bool checked);
    Q_INVOKABLE void clear();

    // Runs an action of the bar (0 only clears).
    Q_INVOKABLE void act(int action);
    QCoro::Task<void> run(int action);
    // The delete dialog's answer.
    Q_INVOKABLE void deleteWithScope(int scope);
    QCoro::Task<void> remove(Scope scope);

    void select(const ConversationItem& item);
    void deselect(const QString& id);

signals:
    void changed();
    // Delete asks which scope: the view shows the dialog and answers with
    // deleteWithScope, or not at all when dismissed.
    void deleteScopeRequested(int count);

private:
    struct Selected {
        ConversationItem item;
        Mark mark = Mark::notAttachment;
    };
    std::optional<ConversationItem> editableSelection() const;
    std::optional<ConversationItem> replyableSelection() const;
    bool containsDeleted() const;
    void watch(const QString& id, const QUuid& attachmentId);
    void syncDragSelection();
    QCoro::Task<void> forward();
    QCoro::Task<void> copy();
    QCoro::Task<void> mailAttachments();
    static void log(const QString& event, const OrderedJsonMap& details = {});

    Hooks m_hooks;
    bool m_active = false;
    QStringList m_order;
    QHash<QString, Selected> m_items;
    std::map<QString, StreamSubscription> m_watches;
};

} // namespace mervanta
