// The reading pane: what reply, reply all and forward write (recipients,
// subject, the quoted or forwarded body under its divider), the mails of
// the open conversation with their header fields, delivery marks and
// actions, replying where a reply is already open, and the report of the
// open thread to the notifications plug-in, once per change with the
// reading pane and its workspace both alive.

#include "app/core/channel_messenger.h"
#include "app/core/manual_clock.h"
#include "app/core/method_channel.h"
#include "app/core/preferences.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/editor/states/mail_editor_state.h"
#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_html_reader.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/engine/mail_typography.h"
#include "app/mail/models/mail_list_rows.h"
#include "app/mail/workspace/engine/mail_reply_draft.h"
#include "app/mail/workspace/states/mail_open_thread_report.h"
#include "app/mail/workspace/states/mail_reader_state.h"
#include "app/mail/workspace/states/mail_workspace_state.h"
#include "app/platform/notification_service.h"
#include "tests/support/await_task.h"
#include "tests/support/fake_mail_access.h"
#include "tests/support/fake_multi_window.h"
#include "tests/support/test_registry.h"

#include "app_localizations_en.h"

#include <QThreadPool>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeMailAccess;

namespace mail_reader_test {

const EmailFolder kInbox{EmailFolder::Inbox{}};
const EmailFolder kSent{EmailFolder::Sent{}};

Uid uid(int n)
{
    return Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0'))));
}

QUuid mailId(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-b000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

QString text(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

QString json(const QJsonArray& operations)
{
    return QString::fromUtf8(QJsonDocument(operations).toJson(QJsonDocument::Compact));
}

// Runs the events queued so far, and those that work in the thread pool
// (a mail's body is read there) posts when it is done.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

class MailComposeDraftTest : public QObject {
    Q_OBJECT

    MailDirectory m_directory;
    AppLocalizationsEn m_en;

    MailConversation conversation(const QString& subject)
    {
        MailMessage first;
        first.id = mailId(1);
        first.from = QStringLiteral("bob@x.org");
        first.to = {QStringLiteral("me@x.org"), QStringLiteral("carol@x.org")};
        first.cc = {QStringLiteral("dan@x.org"), QStringLiteral("me@x.org")};
        first.date = QDateTime(QDate(2026, 12, 13), QTime(15, 5), Qt::LocalTime);
        MailConversation row;
        row.id = mailId(1001);
        row.folder = kInbox;
        row.subject = subject;
        row.messages = {first};
        return row;
    }

private slots:
    void initTestCase()
    {
        m_directory.uidText = [](const Uid& id) { return text(id.value()); };
        m_directory.registerMe({uid(1), QStringLiteral("me@x.org"), QStringLiteral("Me"), std::nullopt});
        MailDirectoryContact bob;
        bob.uid = uid(2);
        bob.display = QStringLiteral("Bob");
        bob.mainAlias = QStringLiteral("bob@x.org");
        m_directory.registerContact(bob);
    }

    // Recipients, subject and flags by kind of entry.
    void fields_data()
    {
        QTest::addColumn<bool>("replyAll");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("cc");
        QTest::addColumn<bool>("thread");
        QTest::newRow("reply") << false << false << "Plans" << "Plans" << QStringList{"bob@x.org"} << QStringList{}
                               << true;
        QTest::newRow("reply all") << true << false << "Plans" << "Plans"
                                   << QStringList{"bob@x.org", "carol@x.org"} << QStringList{"dan@x.org"} << true;
        QTest::newRow("reply keeps Re-less subject") << false << false << "" << "" << QStringList{"bob@x.org"}
                                                     << QStringList{} << true;
        QTest::newRow("forward") << false << true << "Plans" << "Fwd: Plans" << QStringList{} << QStringList{}
                                 << false;
        QTest::newRow("forward of a forward") << false << true << "Fwd: Plans" << "Fwd: Fwd: Plans" << QStringList{}
                                              << QStringList{} << false;
    }
    void fields()
    {
        QFETCH(bool, replyAll);
        QFETCH(bool, forward);
        QFETCH(QString, subject);
        QFETCH(QString, topic);
        QFETCH(QStringList, to);
        QFETCH(QStringList, cc);
        QFETCH(bool, thread);
        const MailComposeRequest request{conversation(subject), replyAll, forward, std::nullopt, std::nullopt};
        const MailDraft draft = mailComposeDraft(request, {}, {}, MailFormat::standard(), m_directory, m_en);
        QCOMPARE(draft.topic, topic);
        QCOMPARE(draft.recipients, to);
        QCOMPARE(draft.cc, cc);
        QCOMPARE(draft.thread.has_value(), thread);
        QCOMPARE(draft.reply, !forward);
        QCOMPARE(draft.forward, forward);
    }

    // A reply: the initial body, "\n", the divider, "\n", the header line,
    // then the source quoted; a forward names the sender and keeps the
    // source as it is; a new mail is the initial body alone.
    void bodies()
    {
        const QJsonArray initial{QJsonObject{{"insert", "\n\nBest, Me\n"}}};
        const QJsonArray source{QJsonObject{{"insert", "See you\n"}}};
        const MailConversation row = conversation(QStringLiteral("Plans"));
        const MailDraft reply = mailComposeDraft({row, false, false, std::nullopt, std::nullopt}, source, initial,
                                                 MailFormat::standard(), m_directory, m_en);
        QJsonArray expected = initial;
        expected.append(QJsonObject{{"insert", "\n"}});
        expected.append(mailDivider());
        expected.append(QJsonObject{{"insert", "\n"}});
        expected.append(QJsonObject{{"insert", "On Dec 13, 2026 3:05\u202fPM, Bob wrote:\n"}});
        for (const QJsonValue& operation : mailQuotedBody(source))
            expected.append(operation);
        QCOMPARE(json(reply.body), json(expected));

        const MailDraft forward = mailComposeDraft({row, false, true, std::nullopt, std::nullopt}, source, initial,
                                                   MailFormat::standard(), m_directory, m_en);
        QJsonArray forwarded = initial;
        forwarded.append(QJsonObject{{"insert", "\n"}});
        forwarded.append(mailDivider());
        forwarded.append(QJsonObject{{"insert", "\n"}});
        forwarded.append(QJsonObject{{"insert", "Forwarded message from Bob:\n"}});
        forwarded.append(source.first());
        QCOMPARE(json(forward.body), json(forwarded));

        const MailDraft fresh = mailComposeDraft({}, source, initial, MailFormat::standard(), m_directory, m_en);
        QCOMPARE(json(fresh.body), json(initial));
        QVERIFY(!fresh.reply && !fresh.forward && fresh.topic.isEmpty() && fresh.recipients.isEmpty());

        const MailDraft toPerson =
            mailComposeDraft({std::nullopt, false, false, std::nullopt, MailPerson{"bob@x.org", "Bob", std::nullopt}},
                             {}, initial, MailFormat::standard(), m_directory, m_en);
        QCOMPARE(toPerson.recipients, QStringList{"bob@x.org"});
    }

    // A reply's body opens in the editor as it is, without a warning.
    void replyBodyLoadsIntoTheEditor()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const QJsonArray source{QJsonObject{{"insert", "See you at "}},
                                QJsonObject{{"insert", "noon"}, {"attributes", QJsonObject{{"bold", true}}}},
                                QJsonObject{{"insert", "\n"}}};
        const MailDraft reply =
            mailComposeDraft({conversation(QStringLiteral("Plans")), false, false, std::nullopt, std::nullopt}, source,
                             QJsonArray{QJsonObject{{"insert", "\n"}}}, MailFormat::standard(), m_directory, m_en);
        QTextDocument document;
        MailEditorState state;
        state.attachDocument(&document);
        state.load(reply.body);
        QCOMPARE(mailBodyText(state.bodyJson()), mailBodyText(reply.body));
        QCOMPARE(state.embedKind(2), QStringLiteral("divider"));
    }
};

// The plug-in's end of the notifications channel: "setOpenTargets" calls.
class NotificationsEnd {
public:
    explicit NotificationsEnd(ChannelMessenger& messenger)
        : m_channel(QLatin1String(NotificationService::channelName), messenger, ChannelMessenger::Side::Host)
    {
        m_channel.setMethodCallHandler([this](const QString& method, const QVariant& arguments) -> QCoro::Task<QVariant> {
            if (method == QLatin1String("setOpenTargets")) {
                const QVariant email = arguments.toMap().value(QStringLiteral("email"));
                emails << (email.isNull() ? QStringLiteral("-") : email.toString());
            }
            co_return QVariant();
        });
    }
    ~NotificationsEnd() { m_channel.setMethodCallHandler(nullptr); }

    QStringList emails;

private:
    MethodChannel m_channel;
};

class MailReaderStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<test::FakeMultiWindow> m_windows;
    std::shared_ptr<FakeMailAccess::Core> m_core;
    std::unique_ptr<MailStore> m_store;
    ChannelMessenger m_messenger;

    // Inbox (one row per mail): Bob's mail to me alone (with a Bcc, which a
    // received mail never shows) and Bob's mail to me and Carol; Sent: my
    // mail to Bob with Carol in Bcc, Bob's copy delivered.
    void fillFolders(MailReaderState& reader, const EmailFolder& folder)
    {
        m_store->setGroupByThread(false);
        reader.setFolder(folder == kSent ? QStringLiteral("sent") : QStringLiteral("inbox"));
        (void)m_store->list(folder);
        QList<Email> mails;
        const auto make = [](int n, int sender, QList<std::pair<int, EmailSentStatus>> to, QList<int> bcc,
                             const EmailFolder& in) {
            Email value;
            value.id = mailId(n);
            value.threadId = mailId(1000 + n);
            value.sender = uid(sender);
            for (const auto& [recipient, status] : to)
                value.to.append(EmailRecipient{uid(recipient), status});
            for (int recipient : bcc)
                value.bcc.append(EmailRecipient{uid(recipient), EmailSentStatus::pending});
            value.subject = QStringLiteral("subject %1").arg(n);
            value.date = QDateTime(QDate(2026, 3, 1), QTime(10, n), Qt::UTC);
            value.unread = true;
            value.folder = in;
            return value;
        };
        if (folder == kSent) {
            mails = {make(3, 1, {{2, EmailSentStatus::delivered}}, {3}, kSent)};
        } else {
            mails = {make(1, 2, {{1, EmailSentStatus::delivered}}, {3}, kInbox),
                     make(2, 2, {{1, EmailSentStatus::delivered}, {3, EmailSentStatus::delivered}}, {}, kInbox)};
        }
        m_core->mailLists.last().second->addItem(mails);
        settle();
    }

    QVariantMap onlyMail(const MailReaderState& reader)
    {
        return reader.mails().value(0).toMap();
    }

    QStringList fieldTexts(const QVariantMap& mail)
    {
        QStringList texts;
        for (const QVariant& field : mail.value("fields").toList()) {
            QStringList spans;
            for (const QVariant& span : field.toMap().value("spans").toList()) {
                const QVariantMap map = span.toMap();
                spans << map.value("address").toString()
                        + (map.value("mark").toString().isEmpty() ? QString() : " " + map.value("mark").toString());
            }
            texts << field.toMap().value("name").toString() + " " + spans.join(", ");
        }
        return texts;
    }

private slots:
    void init()
    {
        m_clock = std::make_unique<ManualClock>();
        Clock::install(m_clock.get());
        m_windows = std::make_unique<test::FakeMultiWindow>();
        MultiWindowFacility::install(m_windows.get());
        m_core = std::make_shared<FakeMailAccess::Core>();
        m_core->me = MailDirectoryMe{uid(1), QStringLiteral("me@x.org"), QStringLiteral("Me"), std::nullopt};
        for (const auto& [n, name] : {std::pair{2, QStringLiteral("Bob")}, std::pair{3, QStringLiteral("Carol")}})
            m_core->users.insert(uid(n), MailDirectoryContact{uid(n), name, std::nullopt,
                                                              name.toLower() + QStringLiteral("@x.org"), {}, false, {}});
        m_store = std::make_unique<MailStore>();
        m_store->setCoreAccessFactory([this] { return std::make_unique<FakeMailAccess>(m_core); });
        m_store->directory().uidText = [](const Uid& value) { return text(value.value()); };
        m_store->start();
        settle();
        for (int n : {1, 2, 3})
            m_core->files.insert(mailId(n), {{QStringLiteral("body.html"), QStringLiteral("text/html"),
                                              QByteArray("<p>Body ") + QByteArray::number(n) + "</p>"}});
    }

    void cleanup()
    {
        (void)MailComposeSession::closeAllForSignOut(true);
        settle();
        m_store.reset();
        settle();
        MultiWindowFacility::install(nullptr);
        Clock::install(nullptr);
    }

    // A sent mail shows Bcc and a delivery mark per recipient (pending
    // when the mail has no status for it); a received mail neither, even
    // with Bcc addresses. Reply all only when it reaches two or more.
    void headerFieldsAndActions()
    {
        MailReaderState reader;
        reader.setStore(m_store.get());
        reader.setCatalogue(std::make_shared<AppLocalizationsEn>());
        fillFolders(reader, kInbox);
        reader.setOpenKey(text(mailId(1)));
        QVariantMap mail = onlyMail(reader);
        QCOMPARE(fieldTexts(mail), QStringList{"TO: me@x.org"});
        QCOMPARE(mail.value("replyAll").toBool(), false);
        QCOMPARE(mail.value("own").toBool(), false);
        QCOMPARE(mail.value("chat").toBool(), true);
        QCOMPARE(mail.value("senderLabel").toString(), QStringLiteral("Bob <bob@x.org>"));
        reader.setOpenKey(text(mailId(2)));
        mail = onlyMail(reader);
        QCOMPARE(fieldTexts(mail), QStringList{"TO: me@x.org, carol@x.org"});
        QCOMPARE(mail.value("replyAll").toBool(), true);

        MailReaderState sent;
        sent.setStore(m_store.get());
        sent.setCatalogue(std::make_shared<AppLocalizationsEn>());
        fillFolders(sent, kSent);
        sent.setOpenKey(text(mailId(3)));
        mail = onlyMail(sent);
        QCOMPARE(fieldTexts(mail), (QStringList{"TO: bob@x.org delivered", "BCC: carol@x.org pending"}));
        QCOMPARE(mail.value("own").toBool(), true);
        QCOMPARE(mail.value("senderLabel").toString(), QStringLiteral("You"));
        QCOMPARE(mail.value("call").toBool(), false);
        // The body comes once the store has read it.
        settle();
        sent.refresh();
        QCOMPARE(onlyMail(sent).value("state").toString(), QStringLiteral("ready"));
    }

    // A long body shows its first lines, with the attachments, while the
    // whole is read, then the whole; a short body shows only whole.
    void aLongBodyShowsItsStartFirst()
    {
        QByteArray html;
        for (int i = 1; html.size() < 300 * 1024; ++i)
            html += "<p>Paragraph " + QByteArray::number(i) + " of a long mail.</p>";
        m_core->files[mailId(1)] = {{QStringLiteral("body.html"), QStringLiteral("text/html"), html},
                                    {QStringLiteral("Lagoon.png"), QStringLiteral("image/png"), QByteArray("PNG")}};
        QList<QVariantMap> shownFirst;
        MailReaderState reader;
        reader.setStore(m_store.get());
        reader.setCatalogue(std::make_shared<AppLocalizationsEn>());
        fillFolders(reader, kInbox);
        connect(m_store.get(), &MailStore::contentHeadRead, &reader, [&](const QUuid& id) {
            QCOMPARE(id, mailId(1));
            QVERIFY(!m_store->content(id));
            reader.refresh();
            shownFirst.append(onlyMail(reader));
        });
        reader.setOpenKey(text(mailId(1)));
        QCOMPARE(onlyMail(reader).value("state").toString(), QStringLiteral("loading"));
        settle();
        reader.refresh();
        QCOMPARE(shownFirst.size(), 1);
        const QVariantMap first = shownFirst.first();
        QCOMPARE(first.value("state").toString(), QStringLiteral("ready"));
        QCOMPARE(first.value("attachments").toList().size(), 1);
        const QVariantMap whole = onlyMail(reader);
        QCOMPARE(whole.value("attachments").toList().size(), 1);
        const QString start = mailBodyText(first.value("body").value<MailDelta>());
        const QString all = mailBodyText(whole.value("body").value<MailDelta>());
        QVERIFY(start.startsWith(QStringLiteral("Paragraph 1 of a long mail.")));
        QVERIFY2(start.size() < all.size() / 4 && all.startsWith(start), qPrintable(start.right(80)));
        QVERIFY(all.endsWith(QStringLiteral(" of a long mail.")));
        QVERIFY(!m_store->contentHead(mailId(1)));

        reader.setOpenKey(text(mailId(2)));
        settle();
        reader.refresh();
        QCOMPARE(onlyMail(reader).value("state").toString(), QStringLiteral("ready"));
        QCOMPARE(shownFirst.size(), 1);
    }

    // A sender's attachment names reach the tiles with what could hide
    // their real ending (direction controls, C0 and C1 controls) shown as
    // visible code points, as chat shows a file's name, and without a path.
    void attachmentNamesFromPeersAreShownPlainly()
    {
        m_core->files[mailId(1)] += {
            {QStringLiteral("invoice\u202Efdp.exe"), QStringLiteral("application/octet-stream"), QByteArray("x")},
            {QStringLiteral("a\u0085b\u009B.txt"), QStringLiteral("text/plain"), QByteArray("y")},
            {QStringLiteral("line\nbreak\u2067.pdf"), QStringLiteral("application/pdf"), QByteArray("z")},
            {QStringLiteral("..\\..\\evil.dll"), QStringLiteral("application/octet-stream"), QByteArray("w")},
            {QStringLiteral("Lagoon.png"), QStringLiteral("image/png"), QByteArray("PNG")}};
        MailReaderState reader;
        reader.setStore(m_store.get());
        reader.setCatalogue(std::make_shared<AppLocalizationsEn>());
        fillFolders(reader, kInbox);
        reader.setOpenKey(text(mailId(1)));
        (void)onlyMail(reader);
        settle();
        reader.refresh();
        QStringList names;
        for (const QVariant& tile : onlyMail(reader).value("attachments").toList())
            names << tile.toMap().value("name").toString();
        QCOMPARE(names, (QStringList{"invoice[U+202E]fdp.exe", "a[U+0085]b[U+009B].txt", "line[U+000A]break[U+2067].pdf",
                                     "evil.dll", "Lagoon.png"}));
    }

    // An address list past the shown limit is cut with a mark of how many
    // are left out (in the header field and in the list row's names); the
    // mail keeps its other field, its actions and its body.
    void longAddressListsAreCut_data()
    {
        QTest::addColumn<int>("recipients");
        QTest::newRow("at the limit") << int(mailShownAddressLimit);
        QTest::newRow("one past the limit") << int(mailShownAddressLimit) + 1;
        QTest::newRow("10,000 recipients") << 10000;
    }

    void longAddressListsAreCut()
    {
        QFETCH(int, recipients);
        const int limit = int(mailShownAddressLimit);
        const AppLocalizationsEn en;
        MailReaderState reader;
        reader.setStore(m_store.get());
        reader.setCatalogue(std::make_shared<AppLocalizationsEn>());
        m_store->setGroupByThread(false);
        reader.setFolder(QStringLiteral("inbox"));
        (void)m_store->list(kInbox);
        Email mail;
        mail.id = mailId(1);
        mail.threadId = mailId(1001);
        mail.sender = uid(2);
        mail.to.append(EmailRecipient{uid(1), EmailSentStatus::delivered});
        for (int n = 1; n < recipients; ++n)
            mail.to.append(EmailRecipient{uid(100 + n), EmailSentStatus::delivered});
        mail.cc.append(EmailRecipient{uid(3), EmailSentStatus::delivered});
        mail.subject = QStringLiteral("To everyone");
        mail.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
        mail.folder = kInbox;
        m_core->mailLists.last().second->addItem(QList<Email>{mail});
        // The rows come once the shown participants are looked up.
        QTRY_VERIFY(m_store->conversation(kInbox, text(mailId(1))).has_value());
        QVERIFY(m_core->calls.filter(QStringLiteral("contactByUid")).size() <= limit + 2);
        reader.setOpenKey(text(mailId(1)));
        settle();
        reader.refresh();

        const QVariantMap shown = onlyMail(reader);
        const QVariantList fields = shown.value("fields").toList();
        QCOMPARE(fields.size(), 2);
        const QVariantList to = fields[0].toMap().value("spans").toList();
        const int cut = std::max(0, recipients - limit);
        QCOMPARE(to.size(), std::min(recipients, limit) + (cut > 0 ? 1 : 0));
        QCOMPARE(to.first().toMap().value("address").toString(), QStringLiteral("me@x.org"));
        if (cut > 0)
            QCOMPARE(to.last().toMap().value("address").toString(), en.calendarMoreEvents(cut));
        QCOMPARE(fieldTexts(shown).last(), QStringLiteral("CC: carol@x.org"));
        QCOMPARE(shown.value("state").toString(), QStringLiteral("ready"));
        QVERIFY(shown.value("replyAll").toBool());

        // The row's names: Bob, then every other participant but the user.
        const std::optional<MailConversation> row = m_store->conversation(kInbox, text(mailId(1)));
        QVERIFY(row);
        const QStringList names
            = mailRowNames(*row, m_store->directory(), {en.you(), en.mailUndisclosedRecipients()}).split(", ");
        const int participants = 1 + recipients;
        QCOMPARE(names.first(), QStringLiteral("Bob"));
        QCOMPARE(names.last() == QStringLiteral("\u2026"), participants > limit);
        QCOMPARE(names.size(), std::min(participants, limit) + (participants > limit ? 1 : 0));
    }

    // The thread is reported once per change, cleared only after a
    // report, and cleared when the workspace goes; an inactive page (hidden,
    // covered) reports none. The workspace is the one reporter: with the
    // reading pane's state alive and active beside it, as on the page, the
    // plug-in still hears of each change once.
    void openThreadReports()
    {
        NotificationsEnd plugin(m_messenger);
        NotificationService service(MethodChannel(QLatin1String(NotificationService::channelName), m_messenger),
                                    [](const QString& value) { return std::optional<QString>(value); });
        QCOMPARE(NotificationService::latest(), &service);
        Preferences preferences;
        {
            MailWorkspaceState workspace(*m_store, preferences);
            workspace.setWidth(1000);
            workspace.setWindowWidth(1000);
            MailReaderState reader;
            reader.setStore(m_store.get());
            reader.setCatalogue(std::make_shared<AppLocalizationsEn>());
            fillFolders(reader, kInbox);
            const auto open = [&](const QUuid& id) {
                workspace.setOpenKey(text(id));
                reader.setOpenKey(text(id));
            };
            const auto activate = [&](bool active) {
                workspace.setActive(active);
                reader.setActive(active);
            };
            activate(false);
            open(mailId(1));
            settle();
            QCOMPARE(plugin.emails, QStringList{});
            activate(true);
            reader.refresh();
            reader.refresh();
            settle();
            open(mailId(2));
            reader.refresh();
            activate(false);
            activate(true);
            settle();
            QCOMPARE(plugin.emails, (QStringList{text(mailId(1001)), text(mailId(1002)), "-", text(mailId(1002))}));
            // Marked read while active.
            QVERIFY(m_core->calls.join(" ").contains("setRead"));
        }
        settle();
        QCOMPARE(plugin.emails.last(), QStringLiteral("-"));
        QCOMPARE(plugin.emails.size(), 5);

        // A clear is sent only for what was reported.
        MailOpenThreadReport report;
        report.setService(&service);
        report.report(std::nullopt);
        settle();
        QCOMPARE(plugin.emails.size(), 5);
    }

    // The call button: the mail's people (sender, To, Cc, without the
    // user) that are contacts, each once in the people's order; one
    // contact is called from its conversation after the next frame,
    // several go to the picker. The chat button opens the sender's
    // conversation.
    void callAndChatLeaveForTheConversation()
    {
        MailReaderState reader;
        reader.setStore(m_store.get());
        reader.setCatalogue(std::make_shared<AppLocalizationsEn>());
        QStringList steps;
        std::function<void()> frame;
        MailLeaveHooks hooks;
        hooks.go = [&steps](const QString& location) { steps << location; };
        hooks.afterNextFrame = [&frame](std::function<void()> step) { frame = std::move(step); };
        hooks.placeCall = [&steps](const Contact&) { steps << QStringLiteral("call"); };
        reader.setLeaveHooks(hooks);
        QSignalSpy picker(&reader, &MailReaderState::callPickerRequested);
        fillFolders(reader, kInbox);
        // Bob as the core lists him, with his handle and a second alias.
        m_store->directory().registerContact(MailDirectoryContact{
            uid(2), QStringLiteral("Bob"), std::nullopt, QStringLiteral("bob@x.org"),
            {QStringLiteral("bob@x.org"), QStringLiteral("Robert@X.org")}, false, Contact()});

        reader.setOpenKey(text(mailId(2)));
        QCOMPARE(reader.callContacts(text(mailId(2))).size(), 2);
        QCOMPARE(reader.callContacts(text(mailId(2))).at(1).display, QStringLiteral("Carol"));
        reader.call(text(mailId(2)));
        QCOMPARE(picker.size(), 1);
        QCOMPARE(picker.at(0).at(0).toString(), text(mailId(2)));
        QCOMPARE(steps, QStringList());

        // Mail 1 reaches Bob alone (Carol only in Bcc).
        reader.setOpenKey(text(mailId(1)));
        const QString bob = QStringLiteral("/conversations/") + text(uid(2).value());
        reader.call(text(mailId(1)));
        QCOMPARE(steps, QStringList{bob});
        QVERIFY(frame);
        std::exchange(frame, nullptr)();
        QCOMPARE(steps, (QStringList{bob, QStringLiteral("call")}));
        QCOMPARE(picker.size(), 1);

        // Chat by any of the sender's aliases; an unknown address does
        // nothing.
        reader.openChat(QStringLiteral(" robert@x.org"));
        reader.openChat(QStringLiteral("zed@x.org"));
        QCOMPARE(steps, (QStringList{bob, QStringLiteral("call"), bob}));
        QVERIFY(!frame);
    }

    // Older mails start folded and fold again when another conversation is
    // shown; the newest never folds. A mail opened from its thread row is
    // unfolded and asks to be scrolled to once it has (after 200 ms); the
    // newest, or one already open, is scrolled to at once; a mail of
    // another conversation is left for later.
    void olderMailsUnfoldAndAreRevealed()
    {
        MailReaderState reader;
        reader.setStore(m_store.get());
        reader.setCatalogue(std::make_shared<AppLocalizationsEn>());
        m_store->setGroupByThread(true);
        reader.setFolder(QStringLiteral("inbox"));
        (void)m_store->list(kInbox);
        settle();
        QVERIFY(!m_core->threadLists.isEmpty());
        // Each thread's mails newest first.
        QList<EmailThread> threads;
        for (const QList<int>& numbers : {QList<int>{3, 2, 1}, QList<int>{4}}) {
            EmailThread thread;
            for (int n : numbers) {
                Email value;
                value.id = mailId(n);
                value.threadId = mailId(n == 4 ? 1004 : 1001);
                value.sender = uid(2);
                value.to.append(EmailRecipient{uid(1), EmailSentStatus::delivered});
                value.subject = QStringLiteral("thread");
                value.date = QDateTime(QDate(2026, 3, 1), QTime(10, n), Qt::UTC);
                value.folder = kInbox;
                thread.emails.append(value);
            }
            thread.id = thread.emails.first().threadId;
            thread.date = thread.emails.first().date;
            threads.append(thread);
        }
        m_core->threadLists.last().second->addItem(threads);
        settle();
        reader.setOpenKey(text(mailId(1001)));
        QCOMPARE(reader.messageCount(), 3);
        QCOMPARE(reader.mails().first().toMap().value("id").toString(), text(mailId(3)));
        QCOMPARE(reader.expandedMails(), QStringList{});
        QSignalSpy changes(&reader, &MailReaderState::expandedChanged);

        reader.toggleExpanded(text(mailId(3))); // the newest
        reader.toggleExpanded(text(mailId(4))); // not in this conversation
        QCOMPARE(changes.size(), 0);
        reader.toggleExpanded(text(mailId(1)));
        QCOMPARE(reader.expandedMails(), QStringList{text(mailId(1))});
        reader.toggleExpanded(text(mailId(1)));
        QCOMPARE(reader.expandedMails(), QStringList{});

        const auto reveal = [&](int n) {
            const int place = reader.placeOf(text(mailId(n)));
            const int delay = reader.revealMail(text(mailId(n)));
            return QStringLiteral("%1/%2").arg(place).arg(delay);
        };
        QCOMPARE(reveal(3), QStringLiteral("0/0"));
        QCOMPARE(reader.expandedMails(), QStringList{});
        QCOMPARE(reveal(1), QStringLiteral("2/200"));
        QCOMPARE(reader.expandedMails(), QStringList{text(mailId(1))});
        QCOMPARE(reveal(1), QStringLiteral("2/0"));
        QCOMPARE(reveal(4), QStringLiteral("-1/-1"));
        QCOMPARE(reader.revealMail(QString()), -1);

        // Another conversation, and back: everything folded again.
        const int views = reader.viewKey();
        reader.setOpenKey(text(mailId(1004)));
        QCOMPARE(reader.viewKey(), views + 1);
        QCOMPARE(reader.expandedMails(), QStringList{});
        reader.setOpenKey(text(mailId(1001)));
        QCOMPARE(reader.expandedMails(), QStringList{});
        m_store->setGroupByThread(false);
    }

    // Replying makes one inline session anchored to the conversation;
    // replying again (or forwarding) shows that one instead of a second.
    void replyingWhereAReplyIsOpenReopensIt()
    {
        MailReaderState reader;
        reader.setStore(m_store.get());
        reader.setCatalogue(std::make_shared<AppLocalizationsEn>());
        fillFolders(reader, kInbox);
        reader.setOpenKey(text(mailId(2)));
        QSignalSpy shown(&reader, &MailReaderState::showReplyRequested);
        test::awaitTask(reader.compose({reader.conversation(), true, false, std::nullopt, std::nullopt}));
        QCOMPARE(MailComposeSession::sessions().size(), 1);
        MailComposeSession* session = MailComposeSession::sessions().first();
        QCOMPARE(session->anchor().toString(), text(mailId(2)));
        QCOMPARE(session->draft()->recipients, (QStringList{"bob@x.org", "carol@x.org"}));
        QCOMPARE(session->draft()->topic, QStringLiteral("subject 2"));
        QCOMPARE(reader.inlineSession(), session);
        test::awaitTask(reader.compose({reader.conversation(), false, true, std::nullopt, std::nullopt}));
        QCOMPARE(MailComposeSession::sessions().size(), 1);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().first().toString(), text(mailId(2)));
    }

    // A reply draft saved in the open thread comes back as its inline
    // reply, once; not while a session edits it.
    void savedReplyDraftComesBackInline()
    {
        MailReaderState reader;
        reader.setStore(m_store.get());
        reader.setCatalogue(std::make_shared<AppLocalizationsEn>());
        Email received;
        received.id = mailId(5);
        received.threadId = mailId(1005);
        received.sender = uid(2);
        received.to = {EmailRecipient{uid(1), EmailSentStatus::delivered}};
        received.subject = QStringLiteral("Plans");
        received.date = QDateTime(QDate(2026, 3, 1), QTime(10, 5), Qt::UTC);
        received.folder = kInbox;
        Email draft = received;
        draft.id = mailId(6);
        draft.sender = uid(1);
        draft.to = {EmailRecipient{uid(2), EmailSentStatus::pending}};
        draft.draft = true;
        draft.folder = EmailFolder{EmailFolder::Draft{}};
        draft.date = received.date.addSecs(60);
        m_core->mails.insert(received.id, received);
        m_core->mails.insert(draft.id, draft);
        m_core->files.insert(draft.id, {{QStringLiteral("body.html"), QStringLiteral("text/html"),
                                         QByteArray("<p>Half written</p>")}});
        (void)m_store->list(kInbox);
        m_core->threadLists.last().second->addItem({EmailThread{mailId(1005), {}, {draft, received}}});
        settle();
        reader.setOpenKey(text(mailId(1005)));
        QVERIFY(reader.found());
        QVERIFY(QTest::qWaitFor([] { return MailComposeSession::sessions().size() == 1; }, 2000));
        MailComposeSession* session = MailComposeSession::sessions().first();
        QCOMPARE(session->anchor().toString(), text(mailId(1005)));
        QCOMPARE(session->draft()->email, std::optional<QUuid>(mailId(6)));
        settle();
        QCOMPARE(reader.inlineSession(), session);
        reader.refresh();
        settle();
        QCOMPARE(MailComposeSession::sessions().size(), 1);
    }

    // A source that cannot be read gives the notice and no session.
    void unreadableSourceGivesANotice()
    {
        MailReaderState reader;
        reader.setStore(m_store.get());
        reader.setCatalogue(std::make_shared<AppLocalizationsEn>());
        fillFolders(reader, kInbox);
        reader.setOpenKey(text(mailId(1)));
        m_core->files.remove(mailId(1));
        QSignalSpy notices(&reader, &MailReaderState::notice);
        test::awaitTask(reader.compose({reader.conversation(), false, false, std::nullopt, std::nullopt}));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), QStringLiteral("This message could not be loaded."));
        QVERIFY(MailComposeSession::sessions().isEmpty());
    }
};

} // namespace mail_reader_test

using mail_reader_test::MailComposeDraftTest;
using mail_reader_test::MailReaderStateTest;
MERVANTA_TEST_MAIN(MailComposeDraftTest)
MERVANTA_TEST_MAIN(MailReaderStateTest)
#include "tst_mail_reader.moc"
