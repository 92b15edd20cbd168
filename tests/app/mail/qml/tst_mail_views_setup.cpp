#include "app/input/engine/spell_check_word_list.h"
#include "app/mail/chat_files/states/mail_attaching_dialog_state.h"
#include "app/mail/compose/engine/mail_compose_remote.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/compose/states/mail_compose_window_app_state.h"
#include "app/mail/editor/states/mail_editor_state.h"
#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/recipients/states/mail_recipient_field_state.h"
#include "app/mail/states/mail_picker_dialog_state.h"
#include "app/mail/workspace/states/mail_call_picker_state.h"
#include "app/mail/workspace/states/mail_contact_card_state.h"
#include "app/mail/workspace/states/mail_message_list_state.h"
#include "app/mail/workspace/states/mail_reader_state.h"
#include "app/platform/multi_window_facility.h"
#include "app/widgets/engine_context.h"
#include "tests/support/accessible_names.h"
#include "tests/support/await_task.h"
#include "tests/support/fake_compose_link.h"
#include "tests/support/fake_mail_access.h"
#include "tests/support/view_test_setup.h"

#include <QAccessible>
#include <QBuffer>
#include <QJsonDocument>
#include <QImageWriter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItem>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace mervanta;

namespace mail_views_test {

// The suggestions of `aliases` (a name ending in "team" is a group of two)
// that start with the query and are not chips yet.
QCoro::Task<QList<MailSuggestion>> suggestionsOf(QStringList aliases, QString query, QStringList exclude)
{
    QList<MailSuggestion> found;
    for (const QString& alias : aliases) {
        if (!alias.startsWith(query.trimmed(), Qt::CaseInsensitive) || exclude.contains(alias))
            continue;
        MailSuggestion suggestion;
        suggestion.id = alias;
        suggestion.alias = alias;
        suggestion.display = alias.section(QLatin1Char('@'), 0, 0);
        suggestion.group = alias.endsWith(QStringLiteral("team"));
        if (!suggestion.group)
            suggestion.aliases = {alias};
        found.append(suggestion);
    }
    co_return found.mid(0, 4);
}

QCoro::Task<QStringList> membersOf(MailSuggestion group)
{
    co_return QStringList{QStringLiteral("first.") + group.alias + QStringLiteral("@example.com"),
                          QStringLiteral("second.") + group.alias + QStringLiteral("@example.com")};
}

Uid sampleUid(int n)
{
    return Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0'))));
}

QUuid sampleMailId(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-b000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

Email sampleMail(int n, int sender, QList<int> to, QList<int> bcc, const EmailFolder& folder, const QString& subject)
{
    Email value;
    value.id = sampleMailId(n);
    value.threadId = sampleMailId(1000 + n);
    value.sender = sampleUid(sender);
    for (int recipient : to)
        value.to.append(EmailRecipient{sampleUid(recipient), EmailSentStatus::delivered});
    for (int recipient : bcc)
        value.bcc.append(EmailRecipient{sampleUid(recipient), EmailSentStatus::sent});
    value.subject = subject;
    value.date = QDateTime(QDate(2026, 3, 1), QTime(10, n), Qt::UTC);
    value.unread = n == 1;
    value.folder = folder;
    return value;
}

} // namespace mail_views_test

// What the mail views' tests may do beyond QML: catch the links an editor
// opens, make an inline picture, listen on a local port that a remote image
// of a mail points at (no view may ever connect to it), set the word list
// the spell checkers use, make compose links in memory for the composer,
// hold their sends open and read what the composer did to them, show the
// attaching dialog of chat files as the mail flow does, and give the message
// list and reading pane a store of sample mail.
class MailViewsHost : public QObject {
    Q_OBJECT

public:
    explicit MailViewsHost(QQmlEngine& engine)
        : QObject(&engine)
    {
        // The mail workspace's store reads a mail core in memory: no user
        // is signed in to the views.
        auto core = std::make_shared<test::FakeMailAccess::Core>();
        core->me = MailDirectoryMe{Uid(QUuid::createUuid()), QStringLiteral("me@example.com"), QStringLiteral("Me"),
                                   std::nullopt};
        m_sharedCore = core;
        MailStore::instance().setCoreAccessFactory(
            [core] { return std::make_unique<test::FakeMailAccess>(core); });
    }

    // Every contact list the shared store's core was asked for (the
    // favourites among them) now lists a contact per name, with the main
    // alias <name>@fav.org lower-cased and the user name <name>_f.
    Q_INVOKABLE void offerFavorites(const QStringList& names)
    {
        QList<MailDirectoryContact> contacts;
        for (const QString& name : names) {
            const QString alias = name.toLower() + QStringLiteral("@fav.org");
            contacts.append(MailDirectoryContact{Uid(QUuid::createUuid()), name, std::nullopt, alias,
                                                 {alias, name.toLower() + QStringLiteral("_f")}, false, {}});
        }
        const MailContactSnapshot snapshot{contacts.size(), [contacts](int64_t index) {
                                               return test::FakeMailAccess::answer(contacts.at(index));
                                           }};
        for (const auto& stream : std::as_const(m_sharedCore->contactStreams))
            stream->addItem(snapshot);
    }
    // A reading pane's, card's or picker's ways out are recorded instead of
    // taken: "go <location>", "frame" and "call" (see leavings()).
    Q_INVOKABLE void recordLeaving(QObject* state)
    {
        MailLeaveHooks hooks;
        hooks.go = [this](const QString& location) { m_leavings << QStringLiteral("go ") + location; };
        hooks.afterNextFrame = [this](std::function<void()> step) {
            m_leavings << QStringLiteral("frame");
            step();
        };
        hooks.placeCall = [this](const Contact&) { m_leavings << QStringLiteral("call"); };
        if (auto* reader = qobject_cast<MailReaderState*>(state))
            reader->setLeaveHooks(hooks);
        else if (auto* card = qobject_cast<MailContactCardState*>(state))
            card->setLeaveHooks(hooks);
        else if (auto* picker = qobject_cast<MailCallPickerState*>(state))
            picker->setLeaveHooks(hooks);
    }
    Q_INVOKABLE QStringList leavings() const { return m_leavings; }
    Q_INVOKABLE void clearLeavings() { m_leavings.clear(); }
    // The text form of a sample user's identifier (2 Bob, 3 Carol).
    Q_INVOKABLE QString sampleUidText(int n) const
    {
        return mail_views_test::sampleUid(n).value().toString(QUuid::WithoutBraces);
    }
    // A card reads the sample mail's directory.
    Q_INVOKABLE void useSampleDirectory(QObject* card)
    {
        if (auto* state = qobject_cast<MailContactCardState*>(card))
            state->setStore(m_store.get());
    }
    // The To addresses of a compose link.
    Q_INVOKABLE QStringList composeTo(QObject* link) const
    {
        auto* compose = qobject_cast<MailComposeLink*>(link);
        return compose ? compose->to() : QStringList();
    }

    Q_INVOKABLE void catchLinks(QObject* editor)
    {
        if (auto* state = qobject_cast<MailEditorState*>(editor)) {
            state->openUrl = [this](const QUrl& url) {
                m_opened.append(url.toString());
                return true;
            };
        }
    }
    Q_INVOKABLE QStringList openedLinks() const { return m_opened; }

    Q_INVOKABLE void setEnglishWords(const QStringList& words)
    {
        SpellCheckWordList::instance().unregisterEnglish();
        if (!words.isEmpty())
            SpellCheckWordList::instance().registerEnglishWords(words);
    }

    Q_INVOKABLE QString pictureSource(int width, int height) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 30));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(image);
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    }

    // A picture file of that size (a photograph's kind: JPEG) in a folder
    // of the test's, as a file dialog would give it.
    Q_INVOKABLE QUrl pictureFile(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(40, 120, 200));
        const QString path = m_files.filePath(QStringLiteral("picture_%1x%2.jpg").arg(width).arg(height));
        QImageWriter(path, "jpeg").write(image);
        return QUrl::fromLocalFile(path);
    }

    // A local port that counts the connections made to it.
    Q_INVOKABLE int listen()
    {
        if (!m_server.isListening()) {
            m_server.listen(QHostAddress::LocalHost);
            connect(&m_server, &QTcpServer::newConnection, this, [this] {
                while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                    ++m_connections;
                    socket->deleteLater();
                }
            });
        }
        return m_server.serverPort();
    }
    Q_INVOKABLE int connections() const { return m_connections; }

    // An address field suggests from `aliases` and expands their groups.
    Q_INVOKABLE void suggest(QObject* fieldState, const QStringList& aliases)
    {
        if (auto* state = qobject_cast<MailRecipientFieldState*>(fieldState)) {
            state->suggestionSource = [aliases](QString query, QStringList exclude) {
                return mail_views_test::suggestionsOf(aliases, query, exclude);
            };
            state->groupExpander = [](MailSuggestion group) { return mail_views_test::membersOf(group); };
        }
    }

    // The engine's mail directory knows `address` as a contact's.
    Q_INVOKABLE void knowAddress(const QString& address, const QString& name)
    {
        EngineContext* context = EngineContext::of(qobject_cast<QQmlEngine*>(parent()));
        if (!context)
            return;
        MailDirectoryContact contact;
        contact.uid = Uid(QUuid::createUuid());
        contact.display = name;
        contact.mainAlias = address;
        MailDirectory::of(*context).registerContact(contact);
    }

    // A pop-out window application's state in `language` (none: the
    // system's) over a proxy that is never connected.
    Q_INVOKABLE QObject* composeWindowApp(const QString& language)
    {
        EngineContext* context = EngineContext::of(qobject_cast<QQmlEngine*>(parent()));
        auto* remote = new MailComposeRemote(
            MultiWindowFacility::instance().windowChannel(QStringLiteral("mail_compose/views")),
            MailDirectory::of(*context), this);
        const std::optional<QLocale> locale =
            language.isEmpty() ? std::nullopt : std::optional<QLocale>(QLocale(language));
        auto* state = new MailComposeWindowAppState(remote, ThemeMode::light, locale, {}, false, remote);
        return state;
    }
    // What the main side would tell the window ("locked", "obscured").
    Q_INVOKABLE void tellWindow(QObject* app, const QString& method, const QVariant& value)
    {
        if (auto* state = qobject_cast<MailComposeWindowAppState*>(app))
            test::awaitTask(state->link()->handle(method, value));
    }

    // The pop-out window's picker over three suggestions, Ben ticked; what
    // it answers is kept.
    Q_INVOKABLE QObject* pickerState()
    {
        auto selection = std::make_shared<QSet<QString>>(QSet<QString>{QStringLiteral("c:ben")});
        auto* picker = new MailPickerDialogState(
            {MailSuggestion{"c:ann", "ann@x.org", "Anna", std::nullopt, false, {"ann@x.org"}},
             MailSuggestion{"c:ben", "ben@x.org", "Ben", std::nullopt, false, {"ben@x.org"}},
             MailSuggestion{"g:team", QString(), "Team", std::nullopt, true, {}}},
            selection, this);
        connect(picker, &MailPickerDialogState::answered, this, [this](bool confirmed) { m_pickerAnswers << confirmed; });
        return picker;
    }
    Q_INVOKABLE QVariantList pickerAnswers() const { return m_pickerAnswers; }

    // A compose link in memory over a draft: {topic, to, cc, bcc, text,
    // showCc, showBcc, reply, forward, attachments (names)}.
    Q_INVOKABLE QObject* makeLink(const QVariantMap& draft)
    {
        auto* link = new test::FakeComposeLink(this);
        link->setDraft(draft.value("topic").toString(), draft.value("to").toStringList(),
                       draft.value("cc").toStringList(), draft.value("bcc").toStringList(),
                       draft.value("text").toString());
        // A body given as delta operations replaces the text's.
        if (draft.contains("body"))
            link->setBody(QJsonArray::fromVariantList(draft.value("body").toList()));
        link->setShow(draft.value("showCc").toBool(), draft.value("showBcc").toBool());
        link->setKind(draft.value("reply").toBool(), draft.value("forward").toBool());
        QList<MailAttachment> attachments;
        for (const QString& name : draft.value("attachments").toStringList())
            attachments << MailAttachment{name, QStringLiteral("application/octet-stream"), {}, int(attachments.size()), 1500};
        link->setAttachments(attachments);
        return link;
    }
    // Sends on `link` stay open (busy) until finishSend.
    Q_INVOKABLE void holdSends(QObject* link)
    {
        if (auto* fake = dynamic_cast<test::FakeComposeLink*>(link))
            fake->sendAnswer = Completer<bool>::create();
    }
    Q_INVOKABLE void finishSend(QObject* link, bool sent)
    {
        auto* fake = dynamic_cast<test::FakeComposeLink*>(link);
        if (fake && fake->sendAnswer)
            fake->sendAnswer->complete(sent);
    }
    // Another window edits `link`: its body by `delta` (JSON text), its
    // fields to `fields` ({topic, to, cc, bcc}).
    Q_INVOKABLE void playBody(QObject* link, const QString& delta)
    {
        if (auto* fake = dynamic_cast<test::FakeComposeLink*>(link))
            fake->playBody(QJsonDocument::fromJson(delta.toUtf8()).array());
    }
    Q_INVOKABLE void playFields(QObject* link, const QVariantMap& fields)
    {
        if (auto* fake = dynamic_cast<test::FakeComposeLink*>(link))
            fake->playFields(fields.value("topic").toString(), fields.value("to").toStringList(),
                             fields.value("cc").toStringList(), fields.value("bcc").toStringList());
    }
    // The link shows the error of index `error` (MailComposeError), none
    // when −1.
    Q_INVOKABLE void setLinkError(QObject* link, int error)
    {
        if (auto* fake = dynamic_cast<test::FakeComposeLink*>(link))
            fake->setError(error < 0 ? std::nullopt : std::optional(MailComposeError(error)));
    }
    // What a screen reader finds in the window of `item`: {controls,
    // unnamed, bareTapAreas}.
    Q_INVOKABLE QVariantMap accessibleControls(QQuickItem* item) const
    {
        const test::AccessibleControls found = test::inspectAccessibleControls(item ? item->window() : nullptr);
        return {{QStringLiteral("controls"), found.controls},
                {QStringLiteral("unnamed"), found.unnamed},
                {QStringLiteral("bareTapAreas"), found.bareTapAreas}};
    }
    // A screen reader's Press on `item`; false when it offers none.
    Q_INVOKABLE bool pressAccessibly(QQuickItem* item) const
    {
        QAccessibleInterface* node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        QAccessibleActionInterface* actions = node ? node->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            return false;
        actions->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    // What the composer did to `link`: {sends, discards, closes, removed,
    // resyncs, showCc, body (JSON text), topic, to, cc}.
    static QStringList openedNames(const test::FakeComposeLink& link)
    {
        QStringList names;
        for (const MailAttachment& attachment : link.opened)
            names << attachment.name;
        return names;
    }
    Q_INVOKABLE QVariantMap linkRecord(QObject* link) const
    {
        auto* fake = dynamic_cast<test::FakeComposeLink*>(link);
        if (!fake)
            return {};
        return {{"sends", int(fake->sends.size())},
                {"discards", fake->discards},
                {"closes", fake->closes},
                {"removed", int(fake->removed.size())},
                {"opened", openedNames(*fake)},
                {"resyncs", fake->resyncs},
                {"showCc", fake->showCc()},
                {"body", QString::fromUtf8(QJsonDocument(fake->body()).toJson(QJsonDocument::Compact))},
                {"topic", fake->topic()},
                {"to", fake->to()},
                {"cc", fake->cc()}};
    }

    // A dialog state for `total` files, owned by the host.
    Q_INVOKABLE QObject* attachingState(int total) { return new MailAttachingDialogState(total, this); }
    Q_INVOKABLE void setAttachingProgress(QObject* state, int progress)
    {
        if (auto* dialog = qobject_cast<MailAttachingDialogState*>(state))
            dialog->setProgress(progress);
    }
    // Shows the dialog on the engine's router as the flow does, with its
    // view in `content` (the window's content in the program): whether a
    // page stack took it.
    Q_INVOKABLE bool showAttaching(QObject* state, QQuickItem* content)
    {
        auto* dialog = qobject_cast<MailAttachingDialogState*>(state);
        EngineContext* context = EngineContext::of(qobject_cast<QQmlEngine*>(parent()));
        if (!dialog || !context)
            return false;
        QQuickItem* before = context->contentParent();
        context->setContentParent(content);
        const bool shown = dialog->show(context->router()) != nullptr;
        context->setContentParent(before);
        return shown;
    }
    Q_INVOKABLE void closeAttaching(QObject* state)
    {
        if (auto* dialog = qobject_cast<MailAttachingDialogState*>(state))
            dialog->close();
    }
    // As the flow ends: the dialog closed, then its state gone at once.
    Q_INVOKABLE void finishAttaching(QObject* state)
    {
        if (auto* dialog = qobject_cast<MailAttachingDialogState*>(state)) {
            dialog->close();
            delete dialog;
        }
    }
    // The object named `name` among the children of `owner`.
    Q_INVOKABLE QObject* childNamed(QObject* owner, const QString& name) const
    {
        return owner ? owner->findChild<QObject*>(name) : nullptr;
    }

    // The mail list and reading pane states read a store over a core in
    // memory: the user me@x.org with Bob and Carol; Inbox holds Bob's
    // unread mail to the user alone (with Carol in Bcc, which a received
    // mail never shows) and Carol's mail whose picture points at
    // `remotePort` on this machine; Sent the user's mail to Bob with Carol
    // in Bcc. Mails are listed one per row.
    Q_INVOKABLE void useSampleMail(QObject* list, QObject* reader, int remotePort)
    {
        using namespace mail_views_test;
        if (!m_store) {
            m_core = std::make_shared<test::FakeMailAccess::Core>();
            m_core->me = MailDirectoryMe{sampleUid(1), QStringLiteral("me@x.org"), QStringLiteral("Me"), std::nullopt};
            for (const auto& [n, name] : {std::pair{2, QStringLiteral("Bob")}, std::pair{3, QStringLiteral("Carol")}})
                m_core->users.insert(sampleUid(n), MailDirectoryContact{sampleUid(n), name, std::nullopt,
                                                                      name.toLower() + QStringLiteral("@x.org"),
                                                                      {}, false, {}});
            m_store = std::make_unique<MailStore>();
            m_store->setCoreAccessFactory([this] { return std::make_unique<test::FakeMailAccess>(m_core); });
            m_store->directory().uidText = [](const Uid& value) { return value.value().toString(QUuid::WithoutBraces); };
            m_store->start();
            for (const auto& [n, name] : {std::pair{2, QStringLiteral("Bob")}, std::pair{3, QStringLiteral("Carol")}})
                m_store->directory().registerContact(m_core->users.value(sampleUid(n)));
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
            m_store->setGroupByThread(false);
            const EmailFolder inbox{EmailFolder::Inbox{}};
            const EmailFolder sent{EmailFolder::Sent{}};
            (void)m_store->list(inbox);
            m_core->mailLists.last().second->addItem(
                {sampleMail(1, 2, {1}, {3}, inbox, QStringLiteral("Lunch")),
                 sampleMail(2, 3, {1, 2}, {}, inbox, QStringLiteral("Pictures"))});
            (void)m_store->list(sent);
            m_core->mailLists.last().second->addItem({sampleMail(3, 1, {2}, {3}, sent, QStringLiteral("Report"))});
            const auto body = [](const QByteArray& html) {
                return QList<test::FakeMailAccess::Part>{{QStringLiteral("body.html"), QStringLiteral("text/html"), html}};
            };
            m_core->files.insert(sampleMailId(1), body("<p>See you at <b>noon</b></p>"));
            m_core->files.insert(sampleMailId(2), body("<p>Look</p><img src=\"http://127.0.0.1:"
                                                        + QByteArray::number(remotePort) + "/a.png\">"));
            m_core->files.insert(sampleMailId(3), body("<p>Attached</p>")
                                                      << test::FakeMailAccess::Part{QStringLiteral("report.pdf"),
                                                                                    QStringLiteral("application/pdf"),
                                                                                    QByteArray("%PDF-1.4")});
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
        }
        if (auto* state = qobject_cast<MailMessageListState*>(list))
            state->setStore(m_store.get());
        if (auto* state = qobject_cast<MailReaderState*>(reader))
            state->setStore(m_store.get());
    }
    // With `on`, mail is grouped by thread and Lunch (sample 1) gets two
    // answers in its thread (samples 4 and 5, from Carol and from Bob,
    // newest last), so its conversation holds three mails; without, the
    // sample folders as they were. (Regrouping opens the folders' lists
    // anew; each gets the samples again.)
    Q_INVOKABLE void useThread(bool on)
    {
        using namespace mail_views_test;
        const EmailFolder inbox{EmailFolder::Inbox{}};
        const EmailFolder sent{EmailFolder::Sent{}};
        for (int n : {4, 5}) {
            const QByteArray text = n == 4 ? "Count me in" : "Booked for three";
            m_core->files.insert(sampleMailId(n), {{QStringLiteral("body.html"), QStringLiteral("text/html"),
                                                    "<p>" + text + "</p>"}});
        }
        m_store->setGroupByThread(on);
        (void)m_store->list(inbox);
        (void)m_store->list(sent);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        const Email lunch = sampleMail(1, 2, {1}, {3}, inbox, QStringLiteral("Lunch"));
        const Email pictures = sampleMail(2, 3, {1, 2}, {}, inbox, QStringLiteral("Pictures"));
        const Email report = sampleMail(3, 1, {2}, {3}, sent, QStringLiteral("Report"));
        if (on) {
            QList<Email> answers;
            for (int n : {5, 4}) {
                Email answer = sampleMail(n, n == 4 ? 3 : 2, {1}, {}, inbox, QStringLiteral("Lunch"));
                answer.threadId = lunch.threadId;
                answer.unread = false;
                answers.append(answer);
            }
            // Each thread's mails newest first.
            const auto thread = [](QList<Email> emails) {
                return EmailThread{emails.first().threadId, emails.first().date, emails};
            };
            const QList<EmailThread> inboxThreads{thread(answers + QList<Email>{lunch}), thread({pictures})};
            for (const auto& [folder, stream] : std::as_const(m_core->threadLists)) {
                if (folder == inbox || folder == sent)
                    stream->addItem(folder == inbox ? inboxThreads : QList<EmailThread>{thread({report})});
            }
        } else {
            for (const auto& [folder, stream] : std::as_const(m_core->mailLists)) {
                if (folder == inbox || folder == sent)
                    stream->addItem(folder == inbox ? QList<Email>{lunch, pictures} : QList<Email>{report});
            }
        }
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // The row key of Lunch's thread while grouped.
    Q_INVOKABLE QString sampleThreadKey() const
    {
        return mail_views_test::sampleMailId(1001).toString(QUuid::WithoutBraces);
    }
    // How many compose sessions are open.
    Q_INVOKABLE int composeSessionCount() const { return int(MailComposeSession::sessions().size()); }
    // Closes every compose session (without dismissing its draft).
    Q_INVOKABLE void closeComposeSessions()
    {
        for (MailComposeSession* session : MailComposeSession::sessions())
            session->close(false);
    }
    Q_INVOKABLE QString sampleKey(int n) const
    {
        return mail_views_test::sampleMailId(n).toString(QUuid::WithoutBraces);
    }

private:
    std::shared_ptr<test::FakeMailAccess::Core> m_sharedCore;
    QStringList m_leavings;
    QVariantList m_pickerAnswers;
    std::shared_ptr<test::FakeMailAccess::Core> m_core;
    std::unique_ptr<MailStore> m_store;
    QStringList m_opened;
    QTcpServer m_server;
    int m_connections = 0;
    QTemporaryDir m_files;
};

// Each engine gets the views' context and root view state from the shared
// set-up; identifiers are read through the core, as the program does.
MERVANTA_VIEW_TEST_HOST(mail_views, "mailHost", MailViewsHost, core)
#include "tst_mail_views_setup.moc"
