/*
 * Turns the open conversation of a folder into the maps, spans and actions a reading pane shows.
 * Signals from the store and the compose sessions are gathered by scheduleRefresh, while the input
 * setters call refresh at once; refresh reads the conversation again, builds one map per mail and
 * reports a change only when something differs. Reply, reply all and forward meet in the compose
 * coroutine, which makes a session anchored to the conversation's key, and refresh finds the
 * session again by that key. The coroutines can outlive this object, so they test a guarded
 * pointer after each wait before using members.
 */
#include "app/mail/workspace/states/mail_reader_state.h"

#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/l10n/localization_scope.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/engine/mail_delta.h"
#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_formatters.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/engine/mail_typography.h"
#include "app/mail/models/mail_list_rows.h"
#include "app/mail/workspace/states/mail_contact_card_state.h"
#include "app/mail/workspace/states/mail_message_list_state.h"

#include "app_localizations.h"

#include <QJsonObject>
#include <QQmlEngine>
#include <QTimer>

#include <chrono>

namespace mervanta {

namespace mail_reader_detail {

MicrosecondTime microsecondsOf(const QDateTime& date)
{
    // Qt gives milliseconds, so 1500 ms becomes 1500000 microseconds; finer parts are not carried.
    return MicrosecondTime(std::chrono::microseconds(date.toMSecsSinceEpoch() * 1000));
}

// The delivery mark of a recipient of the user's own mail (a later entry
// for the same address wins; none is pending).
QString markOf(const MailMessage& mail, const QString& address)
{
    EmailSentStatus status = EmailSentStatus::pending;
    for (const auto& [recipient, value] : mail.status) {
        if (recipient == address)
            status = value;
    }
    // The enum value is the index into the names table, so the table must keep the order of the
    // enum.
    return QString::fromLatin1(EnumTraits<EmailSentStatus>::names[size_t(status)]);
}

// The contacts a call from this mail can reach: its sender, To and Cc
// without the user, each contact once, in that order.
QList<MailDirectoryContact> callContactsOf(const MailMessage& mail, const MailDirectory& directory)
{
    QList<MailDirectoryContact> contacts;
    QSet<Uid> seen;
    for (const QString& address : mail.callParticipants(directory.me().address)) {
        const MailDirectoryContact* contact = directory.contactFor(address);
        // Addresses without a contact are skipped. Duplicates are judged by uid and not by
        // address, so two addresses of one contact give one entry, at the place of the first.
        if (contact && !seen.contains(contact->uid)) {
            seen.insert(contact->uid);
            contacts.append(*contact);
        }
    }
    return contacts;
}

} // namespace mail_reader_detail

MailReaderState::MailReaderState(QObject* parent)
    : QObject(parent)
{
    setStore(&MailStore::instance());
    m_sessionsConnection =
        connect(&MailComposeSession::shared(), &MailComposeRegistry::changed, this, &MailReaderState::scheduleRefresh);
}

MailReaderState::~MailReaderState()
{
    // Ends the registry's signals before the members are destroyed; QObject's own destructor would
    // do it only after they are gone.
    QObject::disconnect(m_sessionsConnection);
}

// Moves the three store connections to another store, so that signals of the former one no longer
// cause refreshes. The first call, from the constructor, disconnects empty connections, which does
// nothing. The store must not be null, as mailMap reads through it directly.
void MailReaderState::setStore(MailStore* store)
{
    QObject::disconnect(m_storeConnection);
    QObject::disconnect(m_contentConnection);
    QObject::disconnect(m_headConnection);
    m_store = store;
    m_storeConnection = connect(store, &MailStore::changed, this, &MailReaderState::scheduleRefresh);
    m_contentConnection = connect(store, &MailStore::contentRead, this, &MailReaderState::scheduleRefresh);
    m_headConnection = connect(store, &MailStore::contentHeadRead, this, &MailReaderState::scheduleRefresh);
    scheduleRefresh();
}

void MailReaderState::setCatalogue(std::shared_ptr<const AppLocalizations> catalogue)
{
    m_catalogue = std::move(catalogue);
    scheduleRefresh();
}

const AppLocalizations* MailReaderState::catalogue() const
{
    // Looked up on first use and kept. A failed lookup is not remembered, so the next call tries
    // again; until one succeeds callers get null and must have a fallback, as mailMap has with its
    // plain labels.
    if (!m_catalogue) {
        if (LocalizationScope* scope = LocalizationScope::ofEngine(qmlEngine(this)))
            m_catalogue = scope->sharedCatalogue();
    }
    return m_catalogue.get();
}

QString MailReaderState::folder() const
{
    return MailMessageListState::folderIdOf(m_folder);
}

void MailReaderState::setFolder(const QString& folder)
{
    const std::optional<EmailFolder> value = MailMessageListState::folderFromId(folder);
    // An id that names no folder is ignored and the present folder stays.
    if (!value || *value == m_folder)
        return;
    m_folder = *value;
    emit inputChanged();
    // The open key is still the old one here, so this refresh looks for it in the new folder and
    // shows nothing if it is not found there.
    refresh();
}

void MailReaderState::setOpenKey(const QString& key)
{
    if (key == m_openKey)
        return;
    m_openKey = key;
    emit inputChanged();
    refresh();
}

void MailReaderState::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit inputChanged();
    // Becoming active has to refresh, because refresh is where the open conversation is marked
    // read, and it does so only while active.
    refresh();
}

// Gathers the signals of one turn of the event loop into one refresh: a store change and a content
// read arriving together rebuild the maps once. The timer has this object as its context, so it
// does not fire after destruction.
void MailReaderState::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // A direct refresh in the meantime has reset the flag and done the work, so the timer then
        // has nothing left to do.
        if (m_refreshQueued)
            refresh();
    });
}

// Rebuilds all that the pane shows from the folder and the open key. It may run at any time and
// any number of times: the view key moves only for another conversation, and conversationChanged
// is emitted only for a real difference.
void MailReaderState::refresh()
{
    // Reset first, so that a signal raised by the steps below can queue another refresh.
    m_refreshQueued = false;
    const std::optional<MailConversation> before = m_conversation;
    m_conversation = m_openKey.isEmpty() ? std::nullopt : store().conversation(m_folder, m_openKey);
    QSet<QUuid> shown;
    if (m_conversation) {
        for (const MailMessage& mail : m_conversation->messages)
            shown.insert(mail.id);
    }
    // Called with an empty set too when nothing is open, so that the store learns that no mail is
    // shown any more.
    store().keepContent(shown);
    if (m_conversation) {
        const QString key = m_conversation->keyText();
        // Only a conversation without a session in place looks for its saved draft; otherwise each
        // refresh would try to load over the reply being written.
        if (!MailComposeSession::anchoredTo(QVariant(key)))
            reattach(*m_conversation);
        if (m_active)
            store().markOpenedRead(*m_conversation);
        // The shown key is kept while nothing is open. Opening A, closing it and opening A again
        // therefore leaves the view key and the expanded mails alone, while going from A to B
        // raises the view key and folds them.
        if (m_shownKey != key) {
            m_shownKey = key;
            ++m_viewKey;
            // Another conversation starts with its older mails collapsed.
            if (!m_expanded.isEmpty()) {
                m_expanded.clear();
                emit expandedChanged();
            }
            emit viewKeyChanged();
        }
    }
    QVariantList mails;
    if (m_conversation) {
        // The messages are stored oldest first and shown newest first. The index handed on is the
        // stored one, so three mails are built with 2, 1 and 0.
        for (int i = int(m_conversation->messages.size()) - 1; i >= 0; --i)
            mails.append(mailMap(m_conversation->messages[i], i));
    }
    MailComposeLink* inlineSession =
        m_conversation ? MailComposeSession::anchoredTo(QVariant(m_conversation->keyText())) : nullptr;
    // A rebuild that changes nothing leaves the views (and their rendered
    // bodies) as they are.
    const bool same = mails == m_mails && inlineSession == m_inline.data()
        && before.has_value() == m_conversation.has_value()
        && (!before || (before->keyText() == m_conversation->keyText() && before->subject == m_conversation->subject));
    m_mails = std::move(mails);
    m_inline = inlineSession;
    // Emitted after the members are replaced, so that whoever answers the signal reads the new
    // maps and session.
    if (!same)
        emit conversationChanged();
}

void MailReaderState::toggleExpanded(const QString& mailId)
{
    // Only an older mail of the shown conversation folds.
    if (!m_conversation || m_conversation->messages.size() < 2
        || m_conversation->messages.last().id == QUuid(mailId) || !mailOf(mailId))
        return;
    // The list holds ids as text, so callers must pass the form mailMap gives, without braces. The
    // same mail written with braces would match as a QUuid but not here.
    if (!m_expanded.removeOne(mailId))
        m_expanded.append(mailId);
    emit expandedChanged();
}

// Gives the place of a mail in display order, newest first, or -1. With three mails the stored
// index 2 is place 0 and the stored index 0 is place 2.
int MailReaderState::placeOf(const QString& mailId) const
{
    if (!m_conversation || mailId.isEmpty())
        return -1;
    const QList<MailMessage>& messages = m_conversation->messages;
    const QUuid wanted(mailId);
    for (int i = int(messages.size()) - 1; i >= 0; --i) {
        if (messages[i].id == wanted)
            return int(messages.size()) - 1 - i;
    }
    return -1;
}

// Makes sure a mail is unfolded before the view goes to it. Returns -1 for a mail not in the
// conversation, 0 when nothing had to change (the newest mail, at place 0, never folds), and 200
// when it was expanded by this call.
int MailReaderState::revealMail(const QString& mailId)
{
    const int place = placeOf(mailId);
    if (place < 0)
        return -1;
    if (place == 0 || m_expanded.contains(mailId))
        return 0;
    m_expanded.append(mailId);
    emit expandedChanged();
    return 200;
}

// Brings back the composer of a conversation with a saved draft, unless that draft already has a
// session or was dismissed.
void MailReaderState::reattach(const MailConversation& row)
{
    if (!row.draft || MailComposeSession::forEmail(row.draft) || MailComposeSession::dismissed(*row.draft))
        return;
    if (m_reattaching.contains(*row.draft))
        return;
    // Noted before the load starts, since refreshes that come while it runs would otherwise start
    // further loads of the same draft.
    m_reattaching.insert(*row.draft);
    DetachedTask::start(loadForReattach(row.keyText(), *row.draft));
}

// The key and id are taken by value, because the coroutine's frame must own them after the
// caller's conversation is replaced.
QCoro::Task<void> MailReaderState::loadForReattach(QString key, QUuid id)
{
    QPointer<MailReaderState> self(this);
    std::optional<MailDraft> draft;
    try {
        draft = co_await store().loadDraft(id);
    } catch (...) {
        // Not tried again while the pane lives (the id stays listed).
        draft.reset();
    }
    // A reply may have been started, or the draft opened elsewhere, during the wait. Both are
    // tested again so that neither the conversation nor the draft gets a second session.
    if (!self || !draft || MailComposeSession::anchoredTo(QVariant(key)))
        co_return;
    if (MailComposeSession::forEmail(id))
        co_return;
    m_reattaching.remove(id);
    new MailComposeSession(std::make_shared<MailDraft>(std::move(*draft)), QVariant(key), store());
    refresh();
}

QVariantList MailReaderState::fieldSpans(const MailMessage& mail, const QStringList& addresses) const
{
    const bool own = store().directory().isMe(mail.from);
    QVariantList spans;
    for (const QString& address : addresses) {
        // Tested before adding, so exactly as many addresses as the limit show in full with no
        // extra mark. Two more than the limit give the limit's number of spans and one last span,
        // which reads "+2" without a catalogue.
        if (spans.size() == mailShownAddressLimit) {
            // The rest is left out behind a mark of how many there are.
            const qsizetype rest = addresses.size() - mailShownAddressLimit;
            const AppLocalizations* texts = catalogue();
            spans.append(QVariantMap{{QStringLiteral("address"), texts ? texts->calendarMoreEvents(int(rest))
                                                                       : QStringLiteral("+%1").arg(rest)},
                                     {QStringLiteral("mark"), QString()}});
            break;
        }
        spans.append(QVariantMap{{QStringLiteral("address"), address},
                                 {QStringLiteral("mark"), own ? mail_reader_detail::markOf(mail, address) : QString()}});
    }
    return spans;
}

// Builds all the values one mail's view reads. It uses m_conversation for the newest test and the
// keys, so it may be called only while a conversation is set.
QVariantMap MailReaderState::mailMap(const MailMessage& mail, int index) const
{
    const MailDirectory& directory = store().directory();
    const AppLocalizations* texts = catalogue();
    const QString you = texts ? texts->you() : QString();
    const QString me = directory.me().address;
    const bool own = directory.isMe(mail.from);
    const bool newest = index == int(m_conversation->messages.size()) - 1;
    const MailPerson person = directory.personFor(mail.from);

    QVariantList fields;
    const auto field = [&](const QString& label, const QStringList& addresses) {
        // A field without addresses gets no row, so an empty Cc or Bcc leaves no bare label.
        if (addresses.isEmpty())
            return;
        fields.append(QVariantMap{{QStringLiteral("name"), texts ? texts->mailFieldLabel(label) : label},
                                  {QStringLiteral("spans"), fieldSpans(mail, addresses)}});
    };
    field(texts ? texts->mailTo() : QStringLiteral("To"), mail.to);
    field(texts ? texts->mailCc() : QStringLiteral("Cc"), mail.cc);
    field(texts ? texts->mailBcc() : QStringLiteral("Bcc"), mail.visibleBcc(me));

    const bool call = !own && !mail_reader_detail::callContactsOf(mail, directory).isEmpty();

    // Reading the cache starts one fetch of a missing content; a long
    // body's start shows while the whole is read.
    std::optional<MailContent> content = m_store->content(mail.id);
    // The state is "ready" with only the start of a body as well; "failed" is reported only when
    // there is neither content nor a start to show.
    if (!content)
        content = m_store->contentHead(mail.id);
    QString state = QStringLiteral("loading");
    if (content)
        state = QStringLiteral("ready");
    else if (store().contentFailed(mail.id))
        state = QStringLiteral("failed");
    QVariantList attachments;
    if (content) {
        for (const MailAttachment& attachment : content->attachments) {
            attachments.append(QVariantMap{{QStringLiteral("name"), mailShownAttachmentName(attachment.name)},
                                           {QStringLiteral("size"), mailFileSize(attachment.size)},
                                           {QStringLiteral("image"), attachment.isImage()},
                                           {QStringLiteral("attachment"), mailAttachmentJson(attachment).toVariantMap()}});
        }
    }
    // This text form is the mail's id for the view, and it comes back in toggleExpanded,
    // revealMail and the reply calls.
    const QString id = mail.id.toString(QUuid::WithoutBraces);
    const QString key = m_conversation->keyText();
    return QVariantMap{
        {QStringLiteral("id"), id},
        {QStringLiteral("index"), index},
        {QStringLiteral("newest"), newest},
        {QStringLiteral("own"), own},
        {QStringLiteral("senderAddress"), mail.from},
        {QStringLiteral("senderLabel"), mailSenderLabel(mail.from, directory, you)},
        {QStringLiteral("person"), QVariantMap{{QStringLiteral("address"), person.address},
                                               {QStringLiteral("displayName"), person.name},
                                               {QStringLiteral("pictureSource"), QString()}}},
        {QStringLiteral("time"),
         texts ? mailShortTime(*texts, mail_reader_detail::microsecondsOf(mail.date)) : QString()},
        {QStringLiteral("preview"), mailPreviewText(content)},
        {QStringLiteral("fields"), fields},
        {QStringLiteral("replyAll"), mail.replyAllTo(me).size() + mail.replyAllCc(me).size() > 1},
        {QStringLiteral("chat"), directory.contactFor(mail.from) != nullptr},
        {QStringLiteral("call"), call},
        {QStringLiteral("state"), state},
        // The body as a delta document that QML passes to the body view
        // as it is: a list of maps would be copied into script objects.
        {QStringLiteral("body"), content ? QVariant::fromValue(content->body)
                                         : QVariant(QVariantList())},
        {QStringLiteral("format"), content ? mailFormatJson(content->format).toVariantMap() : QVariantMap()},
        {QStringLiteral("attachments"), attachments},
        {QStringLiteral("bodyKey"), newest ? key + QLatin1Char('-') + QString::number(m_conversation->messages.size())
                                                 + QLatin1Char('-') + id
                                           : key + QStringLiteral("-body-") + id},
    };
}

std::optional<MailMessage> MailReaderState::mailOf(const QString& id) const
{
    if (!m_conversation)
        return std::nullopt;
    const QUuid wanted(id);
    for (const MailMessage& mail : m_conversation->messages) {
        if (mail.id == wanted)
            return mail;
    }
    return std::nullopt;
}

// The three actions differ only in the two flags, reply all and forward. An id that is not in the
// conversation gives no mail, and mailComposeSource then works from the request without one.
void MailReaderState::reply(const QString& mailId)
{
    if (m_conversation)
        DetachedTask::start(compose(MailComposeRequest{m_conversation, false, false, mailOf(mailId), std::nullopt}));
}

void MailReaderState::replyAll(const QString& mailId)
{
    if (m_conversation)
        DetachedTask::start(compose(MailComposeRequest{m_conversation, true, false, mailOf(mailId), std::nullopt}));
}

void MailReaderState::forward(const QString& mailId)
{
    if (m_conversation)
        DetachedTask::start(compose(MailComposeRequest{m_conversation, false, true, mailOf(mailId), std::nullopt}));
}

MailLeaveHooks MailReaderState::leaveHooks()
{
    // Made on the first use and then shared by the later calls and chats.
    if (!m_hooks)
        m_hooks = mailLeaveHooksOf(this);
    return *m_hooks;
}

MailDirectory& MailReaderState::directory() const
{
    return store().directory();
}

QList<MailDirectoryContact> MailReaderState::callContacts(const QString& mailId) const
{
    const std::optional<MailMessage> mail = mailOf(mailId);
    return mail ? mail_reader_detail::callContactsOf(*mail, store().directory()) : QList<MailDirectoryContact>();
}

// With no contact to reach nothing happens; a single one is opened at once, with the last argument
// that openChat leaves at its default; for two or more the view is asked to let the user pick.
void MailReaderState::call(const QString& mailId)
{
    const QList<MailDirectoryContact> contacts = callContacts(mailId);
    if (contacts.size() == 1)
        openMailConversation(leaveHooks(), store().directory(), contacts.first(), true);
    else if (contacts.size() > 1)
        emit callPickerRequested(mailId);
}

void MailReaderState::openChat(const QString& address)
{
    if (const MailDirectoryContact* contact = store().directory().contactFor(address))
        openMailConversation(leaveHooks(), store().directory(), *contact);
}

QVariantList MailReaderState::participants() const
{
    QVariantList people;
    if (!m_conversation)
        return people;
    const MailDirectory& directory = store().directory();
    for (const QString& address : m_conversation->participants(directory.me().address)) {
        const MailPerson person = directory.personFor(address);
        people.append(QVariantMap{{QStringLiteral("address"), address},
                                  {QStringLiteral("displayName"), person.name},
                                  {QStringLiteral("pictureSource"), QString()}});
    }
    return people;
}

QVariant MailReaderState::avatarContact(const QString& address) const
{
    return mailAvatarContactFor(store().directory(), address);
}

// Composes from a row of the list, which need not be the open conversation, so the row is read
// from the store by its key. An unknown key or kind does nothing.
void MailReaderState::composeRow(const QString& key, const QString& kind)
{
    std::optional<MailConversation> row = store().conversation(m_folder, key);
    if (!row)
        return;
    const bool all = kind == QLatin1String("reply-all");
    const bool forwarding = kind == QLatin1String("forward");
    if (!all && !forwarding && kind != QLatin1String("reply"))
        return;
    DetachedTask::start(compose(MailComposeRequest{std::move(row), all, forwarding, std::nullopt, std::nullopt}));
}

// Opens a reply or forward in the conversation. An unreadable source ends it with a notice and no
// draft, while failed attachments give a notice and the draft still opens. Without a catalogue
// nothing is composed, as the draft's texts come from it.
QCoro::Task<void> MailReaderState::compose(MailComposeRequest request)
{
    QPointer<MailReaderState> self(this);
    const AppLocalizations* texts = catalogue();
    if (!texts || !request.reply)
        co_return;
    const QString key = request.reply->keyText();
    // A reply being written in the conversation is shown again.
    if (MailComposeSession* open = MailComposeSession::anchoredTo(QVariant(key))) {
        // A session that has a window is brought up through popOut; the request to show the reply
        // goes out either way.
        if (open->windowId())
            open->popOut();
        emit showReplyRequested(key);
        co_return;
    }
    const std::optional<MailMessage> source = mailComposeSource(request);
    QJsonArray sourceBody;
    if (source) {
        bool failed = false;
        try {
            const MailContent content = co_await store().readContent(source->id);
            sourceBody = content.body.toJson();
        } catch (...) {
            // The failure is only noted here, so that the test for a destroyed object comes before
            // the notice is emitted.
            failed = true;
        }
        if (!self)
            co_return;
        if (failed) {
            emit notice(texts->mailMessageUnavailable());
            co_return;
        }
    }
    // Preferences set on this object go before those of the process.
    Preferences& preferences = m_preferences ? *m_preferences : CoreService::instance().preferences();
    const QJsonArray initial = mailComposeBody(preferences.emailSignature(), preferences.emailAddSignature());
    const MailFormat format =
        MailFormat::fromPreferences(preferences.getEmailFont(), preferences.getEmailTextSize(),
                                    preferences.getEmailTextBulletStyle(), preferences.getEmailNumberingStyle());
    // Shared, because the store's forward step works on this draft across a wait and the session
    // then takes the same one.
    auto draft = std::make_shared<MailDraft>(
        mailComposeDraft(request, sourceBody, initial, format, store().directory(), *texts));
    if (request.forward && source) {
        bool failed = false;
        try {
            co_await store().forward(draft, *source);
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
        if (failed)
            emit notice(texts->mailErrorAttachFailed());
    }
    emit showReplyRequested(key);
    new MailComposeSession(draft, QVariant(key), store());
    // The session is not stored here; this refresh finds it by its anchor key and puts it in
    // m_inline.
    refresh();
}

} // namespace mervanta

#include "moc_mail_reader_state.cpp"
