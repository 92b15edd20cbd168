#pragma once

#include "api/async/stream_subscription.h"
#include "api/attachments/attachment_worker_state.h"
#include "api/contacts/uid.h"
#include "api/handles/handle_types.h"
#include "app/core/session_calls.h"
#include "app/core/shared_stream.h"
#include "app/core/thumbnail_entry.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace mervanta {

// The core handles of one sign-in that the application uses again and again,
// each obtained once: the settings store, the write-only conversation,
// contact and attachment lists, the group manager, the attachment progress
// hub, the online-state handle and the user's own identifier; the shared
// streams of the conversation list and of both attachment workers; the
// subscriptions the session service opens on them; the thumbnail cache.
//
// The session owns one reference of every handle it holds; they are released
// when the session and the process-wide worker slots let go of them.
class MessagingSession {
public:
    // Opens the session of `messaging`, in this order: the download and
    // upload workers and the progress hub (kept in the process-wide slots);
    // the first own contact, then the first group manager; then the other
    // handles and the shared streams. A failing getter or a core error on
    // either first item fails the open; the slots then stay set until the
    // next successful open or a dispose.
    static QCoro::Task<std::unique_ptr<MessagingSession>> open(Messaging messaging,
                                                               SessionCalls calls = SessionCalls::bindings());

    MessagingSession(const MessagingSession&) = delete;
    MessagingSession& operator=(const MessagingSession&) = delete;

    // Cancels every subscription in list order and empties the list, cancels
    // the thumbnail subscriptions, clears the worker slots and empties the
    // thumbnail map (observables still held keep their last picture).
    // Already cancelled subscriptions are no failure.
    void dispose();

    const SettingsStorage& settingsStorage() const { return m_settingsStorage; }
    const ConversationList& conversationList() const { return m_conversationList; }
    const ContactList& contactList() const { return m_contactList; }
    // Conversation-list snapshots; the core stream opens at the first listen.
    SharedStream<ConversationList>& conversationListStream() { return m_conversationListStream; }
    const GroupManager& groupManager() const { return m_groupManager; }
    const AttachmentList& attachmentList() const { return m_attachmentList; }
    const AttachmentProgressHub& attachmentProgressHub() const { return m_attachmentProgressHub; }
    const Uid& userUid() const { return m_userUid; }
    SharedStream<AttachmentWorkerState>& downloadWorkerStream() { return m_downloadWorkerStream; }
    SharedStream<AttachmentWorkerState>& uploadWorkerStream() { return m_uploadWorkerStream; }
    const Online& online() const { return m_online; }
    const SessionCalls& calls() const { return m_calls; }

    // The subscriptions the session service keeps for the session; adding
    // one while dispose runs fails with a StateError.
    void addSubscription(StreamSubscription subscription);
    std::size_t subscriptionCount() const { return m_subscriptions.size(); }

    // Keyed by the identifier's text form.
    std::map<QString, ThumbnailEntry>& thumbnails() { return m_thumbnails; }

    // The process-wide slots that keep the session's background work alive.
    static const std::optional<AttachmentWorker>& downloadWorker();
    static const std::optional<AttachmentWorker>& uploadWorker();
    static const std::optional<AttachmentProgressHub>& progressHub();

private:
    MessagingSession() = default;

    SessionCalls m_calls;
    SettingsStorage m_settingsStorage;
    ConversationList m_conversationList;
    ContactList m_contactList;
    SharedStream<ConversationList> m_conversationListStream;
    GroupManager m_groupManager;
    AttachmentList m_attachmentList;
    AttachmentProgressHub m_attachmentProgressHub;
    Uid m_userUid;
    SharedStream<AttachmentWorkerState> m_downloadWorkerStream;
    SharedStream<AttachmentWorkerState> m_uploadWorkerStream;
    Online m_online;
    std::vector<StreamSubscription> m_subscriptions;
    std::map<QString, ThumbnailEntry> m_thumbnails;
    bool m_disposing = false;
};

} // namespace mervanta
