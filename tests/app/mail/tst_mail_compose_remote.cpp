// The pop-out window's side of a compose session: the proxy connected to a
// real session over a multi-window facility in memory (snapshot, edits both
// ways without echo, the main side's answers to odd requests and after the
// mail finished, a dropped spare, signing out), its own address
// directory, the
// recipient picker over a main side of the test's own, the size the window
// asks for, and the window application's title, cover, language and
// direction, and the picker dialog's list.

#include "app/core/manual_clock.h"
#include "app/mail/compose/engine/mail_compose_remote.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/compose/states/mail_compose_window.h"
#include "app/mail/compose/states/mail_compose_window_app_state.h"
#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_recipient_picker.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/recipients/states/mail_recipient_field_state.h"
#include "app/mail/states/mail_picker_dialog_state.h"
#include "app/widgets/modal_manager.h"
#include "tests/support/await_task.h"
#include "tests/support/core_event_log.h"
#include "tests/support/fake_mail_access.h"
#include "tests/support/fake_multi_window.h"
#include "tests/support/test_registry.h"

#include <QThreadPool>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

using namespace mervanta;
using mervanta::test::FakeMailAccess;
using mervanta::test::FakeMultiWindow;

namespace mail_compose_remote_test {

using namespace std::chrono_literals;

// Builds a fixed id from a small number: the number is padded with zeros to the last twelve
// digits, so 2 gives an id ending in 000000000002. The same number yields the same id in each run.
// It must not be negative, as a minus sign would make the text no valid UUID.
Uid personUid(int n)
{
    return Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0'))));
}

MailDirectoryContact person(int n, const QString& alias)
{
    return MailDirectoryContact{personUid(n), alias.section(QLatin1Char('@'), 0, 0), std::nullopt, alias, {}, false,
                                std::nullopt};
}

// Runs the events queued so far, and those that work in the thread pool
// (a mail's body is read there) posts when it is done.
void settle()
{
    // Waiting for the pool comes first, so that what its jobs post is already queued when the
    // events run. Those events may start new jobs, hence the repeated rounds. The bound is fixed
    // at 20 and no round waits for a timer to fall due.
    for (int i = 0; i < 20; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

QJsonArray insertAt(int position, const QString& text)
{
    QJsonArray delta;
    // A retain of zero length is no valid step in a delta, so an insert at the start stands alone.
    // insertAt(8, "!") gives a retain of 8 and then the insert; text after the insert needs no
    // step, as a delta leaves the rest untouched.
    if (position > 0)
        delta.append(QJsonObject{{"retain", position}});
    delta.append(QJsonObject{{"insert", text}});
    return delta;
}

QString bodyText(const QJsonArray& body)
{
    QString text;
    // An op whose insert is not a string, such as an embedded image, adds nothing, because
    // toString() gives an empty string for other types.
    for (const QJsonValue& op : body)
        text += op.toObject().value("insert").toString();
    return text;
}

MailSuggestion suggestion(const QString& id, const QString& display, const QStringList& aliases, bool group = false,
                          std::optional<QString> nickname = std::nullopt)
{
    // value(0) yields an empty string for an empty list, so a group without aliases of its own can
    // be built too.
    return MailSuggestion{id, aliases.value(0), display, std::move(nickname), group, aliases};
}

// A picker that ticks and unticks ids as told, then confirms or cancels.
class ScriptedPicker final : public MailPickerContext {
public:
    // Ids are flipped in list order, so an id named twice ends as it began. The "same selection"
    // row relies on that: "c:ben" is ticked and unticked again.
    QStringList toggle;
    bool confirm = true;
    bool isShown = true;
    QList<MailSuggestion> offered;
    QSet<QString> preselected;

    qreal windowWidth() const override { return 800; }
    // The participant dialogs answer with false or nothing at once, so a flow that took one of
    // them would pick nobody. The recipient picker has to come through showSuggestionDialog below.
    QCoro::Task<bool> showDialog(QPointer<ParticipantList>) override { co_return false; }
    QCoro::Task<std::optional<bool>> pushRoute(QPointer<ParticipantList>) override { co_return std::nullopt; }
    bool shown() const override { return isShown; }
    QCoro::Task<bool> showSuggestionDialog(QList<MailSuggestion> suggestions,
                                           std::shared_ptr<QSet<QString>> selection) override
    {
        offered = suggestions;
        // This copies the set before the flips below, so a test can see which entries the caller
        // had ticked from the current recipients.
        preselected = *selection;
        for (const QString& id : toggle) {
            // remove() reports whether the id was there: a ticked id is unticked, one that is
            // missing gets ticked. The set is shared with the caller and changes even when the
            // dialog is then cancelled, so the caller must go by the returned answer.
            if (!selection->remove(id))
                selection->insert(id);
        }
        co_return confirm;
    }
};

class MailComposeRemoteTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeMailAccess::Core> m_core;
    // Sessions are built on a reference to this store, so cleanup() ends them before it resets the
    // pointer.
    std::unique_ptr<MailStore> m_store;
    // Clock and MultiWindowFacility are handed raw pointers to this object and the next one.
    // cleanup() therefore uninstalls both, and init() installs the new ones for the following
    // test.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeMultiWindow> m_windows;
    // Stands for the pop-out engine's context: its directory is its own.
    std::unique_ptr<QObject> m_popoutContext;
    // Carried from one test's core to the next by init() and cleanup(), so that mail ids go on
    // counting and do not start again at 1 with each new core.
    int m_nextMailId = 1;

    // The tests do not delete the session they get. cleanup() closes what is left and then checks
    // that the list of sessions is empty.
    MailComposeSession* open(std::shared_ptr<MailDraft> draft)
    {
        return new MailComposeSession(std::move(draft), {}, *m_store);
    }

    std::shared_ptr<MailDraft> draftTo(const QStringList& to, const QString& topic = QStringLiteral("Hello"))
    {
        auto draft = std::make_shared<MailDraft>();
        draft->recipients = to;
        draft->topic = topic;
        draft->body = QJsonArray{QJsonObject{{"insert", "Hi there\n"}}};
        return draft;
    }

    // The index counts created windows from 0, spares included, and closed windows are not taken
    // out of the count. The channel name is read from the JSON argument the window was created
    // with, just as a real window would learn it.
    QString channelOf(int window) const
    {
        return QJsonDocument::fromJson(m_windows->created.at(window).argument.toUtf8())
            .object()
            .value("channel")
            .toString();
    }

    // Proxies made here in one test share the directory that belongs to m_popoutContext, which is
    // what theWindowsDirectoryIsItsOwn looks into. No window process exists; the proxy simply
    // takes the window's end of the channel.
    MailComposeRemote* remoteOn(const QString& channel)
    {
        return new MailComposeRemote(m_windows->windowChannel(channel), MailDirectory::of(*m_popoutContext),
                                     m_popoutContext.get());
    }

    // Pops the session out and connects a proxy to it.
    std::pair<MailComposeRemote*, QVariantMap> connected(MailComposeSession& session)
    {
        session.popOut();
        // The window must have been created before its channel can be read, and the newest entry
        // in the list is then this session's.
        settle();
        const QString channel = channelOf(int(m_windows->created.size()) - 1);
        MailComposeRemote* remote = remoteOn(channel);
        const std::optional<QVariantMap> snapshot = test::awaitTask(remote->connect());
        // Both ends forget the traffic of the connection itself, so later checks of what was sent
        // see just what the test caused. A connection answered with null gives an empty map here.
        m_windows->appEnd(channel)->sent.clear();
        m_windows->windowEnd(channel)->sent.clear();
        return {remote, snapshot.value_or(QVariantMap())};
    }

    // Asks the main side straight from the window's end of the channel, past the proxy. That lets
    // a test send what the proxy would not, such as an unknown method or an argument of the wrong
    // shape.
    QVariant ask(const QString& channel, const QString& method, const QVariant& argument = {})
    {
        return test::awaitTask(m_windows->windowEnd(channel)->invoke(method, argument));
    }

    // The app end records what the main side sent, so this is the list to check for echoes. Just
    // the method names are kept, in the order sent.
    QStringList sentToWindow(const QString& channel) const
    {
        QStringList methods;
        for (const auto& [method, argument] : m_windows->appEnd(channel)->sent)
            methods << method;
        return methods;
    }

private slots:
    void initTestCase() { test::CoreEventLog::start(); }

    void init()
    {
        m_clock = std::make_unique<ManualClock>();
        Clock::install(m_clock.get());
        m_windows = std::make_unique<FakeMultiWindow>();
        MultiWindowFacility::install(m_windows.get());
        m_popoutContext = std::make_unique<QObject>();
        // The core has to be filled before the store starts, since the factory below reads m_core
        // at the moment the store asks for access.
        m_core = std::make_shared<FakeMailAccess::Core>();
        m_core->nextId = m_nextMailId;
        m_core->me = MailDirectoryMe{personUid(1), QStringLiteral("me@x.org"), QStringLiteral("Me"), std::nullopt};
        m_store = std::make_unique<MailStore>();
        m_store->setCoreAccessFactory([this] { return std::make_unique<FakeMailAccess>(m_core); });
        // Written without braces, the ids have the same form as the text that personUid() parses.
        m_store->directory().uidText = [](const Uid& value) { return value.value().toString(QUuid::WithoutBraces); };
        m_store->start();
        settle();
        QVERIFY(m_store->ready());
        // The contact stream exists only once the store has started and its events have run, hence
        // the settle() and the ready check before. The item carries a function that delivers the
        // contact when asked, so a second settle() is needed before the directory knows bob.
        m_core->contactStreams.last()->addItem(MailContactSnapshot{
            1, [](int64_t) { return FakeMailAccess::answer(person(2, QStringLiteral("bob@x.org"))); }});
        settle();
        // Forgets the calls made while starting, so a test's counts begin at its own actions.
        m_core->calls.clear();
        // The modal manager is one object for the whole process, so state left by an earlier test
        // has to go first. cleanup() resets it again.
        ModalManager::instance().resetForTest();
        ModalManager::instance().setAttached(true);
    }

    void cleanup()
    {
        // The spare belongs to no session and so is dropped on its own. The task of the next call
        // is not awaited; the settle() below lets it run on.
        MailComposeSession::releaseSpare();
        (void)MailComposeSession::closeAllForSignOut(true);
        // Closing a window changes the list of open ones, so the loop walks over a copy.
        for (const QString& id : QStringList(m_windows->open))
            m_windows->closeWindow(id);
        settle();
        // The pop-out side goes after the windows are closed and the events have run, and before
        // the store.
        m_popoutContext.reset();
        m_nextMailId = m_core->nextId;
        QVERIFY(MailComposeSession::sessions().isEmpty());
        m_store.reset();
        settle();
        MultiWindowFacility::install(nullptr);
        Clock::install(nullptr);
        ModalManager::instance().setAttached(false);
        ModalManager::instance().resetForTest();
    }

    // The snapshot carries every key, and the proxy takes the mail from it.
    void theSnapshotHoldsEveryKeyAndLoadsTheMail()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}, QStringLiteral("Plans")));
        auto [remote, snapshot] = connected(*session);
        // The two sorted lists are compared as a whole, so a key that is missing and a key that is
        // new both fail. The count of 21 guards the expected list itself: whoever adds a key to
        // the snapshot has to change both.
        QStringList keys = snapshot.keys();
        keys.sort();
        QStringList expected{"fields",   "body",      "status",    "format",   "reply",     "forward",   "directory",
                             "theme",    "scale",     "spellCheck", "autoCapitalize", "replacements", "marks",
                             "width",    "height",    "maximized", "showCc",   "showBcc",   "locked",    "obscured",
                             "locale"};
        expected.sort();
        QCOMPARE(expected.size(), 21);
        QCOMPARE(keys, expected);
        QCOMPARE(remote->topic(), QStringLiteral("Plans"));
        QCOMPARE(remote->to(), QStringList{"bob@x.org"});
        QCOMPARE(bodyText(remote->body()), QStringLiteral("Hi there\n"));
        QVERIFY(remote->saved());
        QVERIFY(!remote->locked());
        QVERIFY(!remote->obscured());
        // Connecting also told the session that its window is there.
        QVERIFY(session->windowReady());
    }

    // Typing in the window reaches the session as an edit of the pop-out,
    // marks the proxy unsaved at once and sends nothing back; an edit of a
    // main-window view reaches the proxy.
    void editsTravelBothWaysWithoutEcho()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        auto [remote, snapshot] = connected(*session);
        const QString channel = channelOf(0);
        QList<MailComposeEdit> mainEdits;
        connect(session, &MailComposeLink::edited, this, [&mainEdits](const MailComposeEdit& edit) { mainEdits << edit; });
        // There is no settle() before the check: over the channel in memory the error reaches the
        // session within the call.
        remote->setError(MailComposeError::empty);
        QCOMPARE(session->error(), std::optional<MailComposeError>(MailComposeError::empty));

        // "Hi there" has 8 characters, so the mark goes in before the final line break and the
        // body grows from 9 characters to 10, the length passed along. The proxy drops its error
        // and turns unsaved before any events have run.
        remote->editBody(insertAt(8, QStringLiteral("!")), 10, this);
        QVERIFY(!remote->saved());
        QVERIFY(!remote->error());
        remote->editFields({QStringLiteral("bob@x.org")}, {}, {}, QStringLiteral("News"), this);
        settle();
        QCOMPARE(bodyText(session->body()), QStringLiteral("Hi there!\n"));
        QCOMPARE(session->topic(), QStringLiteral("News"));
        QCOMPARE(mainEdits.size(), 2);
        // The proxy was given this test as the source, but a pointer means nothing across windows.
        // The session puts its own marker for the pop-out in place, by which views in the main
        // window can tell whose edit it was.
        QCOMPARE(mainEdits[0].source, MailComposeSession::popoutSource());
        // An echo would apply the user's own typing a second time in the window, or set the fields
        // back while the user types on.
        QVERIFY(!sentToWindow(channel).contains(QStringLiteral("fields")));
        QVERIFY(!sentToWindow(channel).contains(QStringLiteral("delta")));

        QList<MailComposeEdit> windowEdits;
        connect(remote, &MailComposeLink::edited, this, [&windowEdits](const MailComposeEdit& edit) { windowEdits << edit; });
        // Only the address of this variable matters: it stands for a view in the main window,
        // different from the pop-out's source, so the edits have to be passed on to the window.
        int mainView = 0;
        // The body now holds 10 characters, so one more at the start makes 11. That length arrives
        // with the edit on the proxy's side, as checked below.
        session->editBody(insertAt(0, QStringLiteral(">")), 11, &mainView);
        session->editFields(session->to(), {QStringLiteral("cc@x.org")}, {}, QStringLiteral("News 2"), &mainView);
        settle();
        QCOMPARE(bodyText(remote->body()), QStringLiteral(">Hi there!\n"));
        QCOMPARE(remote->cc(), QStringList{"cc@x.org"});
        QCOMPARE(remote->topic(), QStringLiteral("News 2"));
        QCOMPARE(windowEdits.size(), 2);
        QCOMPARE(windowEdits[0].length, std::optional<int>(11));
    }

    // A pressed chip opens the attachment in the main window: the main
    // window's composer asks it directly, the pop-out's through its channel
    // (which also brings the main window forward).
    void chipsOpenTheAttachmentInTheMainWindow()
    {
        auto draft = draftTo({QStringLiteral("bob@x.org")});
        const MailAttachment attachment{QStringLiteral("a.pdf"), QStringLiteral("application/pdf"),
                                        QUuid::createUuid(), 1, 10};
        draft->attachments = {attachment};
        MailComposeSession* session = open(draft);
        auto [remote, snapshot] = connected(*session);
        QSignalSpy wanted(&MailComposeSession::shared(), &MailComposeRegistry::mainWindowWanted);
        QSignalSpy opened(&MailComposeSession::shared(), &MailComposeRegistry::attachmentOpenWanted);

        session->openAttachment(attachment);
        // Asked directly, the session emits the wish to open and nothing else, since the user is
        // already in the main window. The proxy's request adds one more of these and the first
        // wish to bring the main window forward.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(wanted.size(), 0);
        QCOMPARE(remote->attachments().size(), 1);
        remote->openAttachment(remote->attachments().constFirst());
        // The request goes through the channel, so the test waits for the signal, for at most five
        // seconds.
        QVERIFY(test::spinUntil([&] { return opened.size() == 2; }, 5000));
        QCOMPARE(wanted.size(), 1);
        // The proxy's attachment came out of the snapshot, so equality here shows that it went to
        // the window and back without losing a value.
        QCOMPARE(opened.at(1).at(0).value<MailAttachment>(), attachment);
    }

    // The main side's answers to requests that change nothing, to errors,
    // to unknown methods, and once the mail finished.
    void theMainSideAnswersOddRequestsAndAfterFinishing()
    {
        auto draft = draftTo({QStringLiteral("bob@x.org")});
        draft->attachments = {MailAttachment{QStringLiteral("a.pdf"), QStringLiteral("application/pdf"),
                                             QUuid::createUuid(), 1, 10}};
        MailComposeSession* session = open(draft);
        auto [remote, snapshot] = connected(*session);
        const QString channel = channelOf(0);
        QSignalSpy wanted(&MailComposeSession::shared(), &MailComposeRegistry::mainWindowWanted);
        QSignalSpy opened(&MailComposeSession::shared(), &MailComposeRegistry::attachmentOpenWanted);
        const int calls = int(m_core->calls.size());

        // With one attachment, 7 matches nothing: the answer is null, the list stays as it is, the
        // core gets no call and the main window is not called forward. Index 1 below does find it,
        // so the number is not a position counted from 0.
        QCOMPARE(ask(channel, "remove", QVariantMap{{"index", 7}}), QVariant());
        QCOMPARE(ask(channel, "open", QVariantMap{{"index", 7}}), QVariant());
        QCOMPARE(session->attachments().size(), 1);
        QCOMPARE(int(m_core->calls.size()), calls);
        QCOMPARE(wanted.size(), 0);
        QCOMPARE(ask(channel, "open", QVariantMap{{"index", 1}}), QVariant());
        QCOMPARE(wanted.size(), 1);
        QCOMPARE(opened.size(), 1);
        (void)ask(channel, "main");
        // "main" brings the main window forward without opening anything: the count goes from 1 to
        // 2 while the request before it raised both signals.
        QCOMPARE(wanted.size(), 2);

        (void)ask(channel, "error", QVariantMap{{"error", 2}});
        // Errors travel as numbers, and 2 arrives as imageLimit. Changing the order of
        // MailComposeError's values would therefore change what the two sides tell each other.
        QCOMPARE(session->error(), std::optional<MailComposeError>(MailComposeError::imageLimit));
        (void)ask(channel, "error", QVariantMap{{"error", QVariant::fromValue(nullptr)}});
        // An explicit null clears the error, whereas an argument that is no map, as in the next
        // line, is refused with an exception.
        QVERIFY(!session->error());
        QVERIFY_THROWS_EXCEPTION(std::exception, ask(channel, "error", QStringLiteral("2")));
        try {
            ask(channel, "shrink");
            QFAIL("an unknown method was answered");
        } catch (const std::exception& error) {
            // The failure comes back to the side that asked and can be caught there; an unknown
            // method is not answered with a silent null, which would look like success.
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("not implemented")));
        }

        session->close(false);
        settle();
        QVERIFY(remote->closed());
        // After the end "ready" gives null, as for a window with nothing to show, but "resync"
        // still delivers the last fields. A late "send" is refused with false, and a late focus
        // report leaves no trace in the session.
        QCOMPARE(ask(channel, "ready"), QVariant());
        QCOMPARE(ask(channel, "resync").toMap().value("fields").toMap().value("topic"), QVariant("Hello"));
        QCOMPARE(ask(channel, "send", QVariantMap{{"noSubject", "x"}}), QVariant(false));
        (void)ask(channel, "focused", true);
        QVERIFY(!session->windowFocused());
    }

    // A spare that no session took answers the waiting "ready" with null
    // once dropped: the window then has nothing to show.
    void aDroppedSpareAnswersReadyWithNull()
    {
        MailComposeSession::prewarm();
        settle();
        QCOMPARE(m_windows->created.size(), 1);
        MailComposeRemote* remote = remoteOn(channelOf(0));
        bool done = false;
        // Starts with a made-up value, so that the empty answer at the end can come only from
        // connect() and not from the variable never having been written.
        std::optional<QVariantMap> answer = QVariantMap{{"not", "yet"}};
        // The coroutine takes what it needs as parameters and captures nothing, since captures
        // live in the lambda object and not in the coroutine's frame. The references point to
        // locals that outlive the wait.
        auto connecting = [](MailComposeRemote* remote, bool& done,
                             std::optional<QVariantMap>& answer) -> QCoro::Task<void> {
            answer = co_await remote->connect();
            done = true;
        };
        auto task = connecting(remote, done, answer);
        settle();
        // No session has taken the spare, so its "ready" stays open without an answer; it is
        // releaseSpare() that ends the wait.
        QVERIFY(!done);
        MailComposeSession::releaseSpare();
        settle();
        QVERIFY(done);
        QVERIFY(!answer);
    }

    // Signing out: the spare goes at once (its waiting "ready" gets null)
    // and a pop-out window closes only once its draft was saved.
    void signingOutClosesTheWindowsOnceTheirDraftsAreSaved()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        auto [remote, snapshot] = connected(*session);
        // The spare is made after the session has its window, so it stays free, and it is the
        // newest window in the list when its channel is read.
        MailComposeSession::prewarm();
        settle();
        MailComposeRemote* spare = remoteOn(channelOf(int(m_windows->created.size()) - 1));
        bool spareDone = false;
        std::optional<QVariantMap> spareAnswer = QVariantMap{{"not", "yet"}};
        auto connecting = [](MailComposeRemote* remote, bool& done,
                             std::optional<QVariantMap>& answer) -> QCoro::Task<void> {
            answer = co_await remote->connect();
            done = true;
        };
        auto waiting = connecting(spare, spareDone, spareAnswer);
        settle();
        QVERIFY(!spareDone);

        remote->editFields({QStringLiteral("bob@x.org")}, {}, {}, QStringLiteral("Unsaved"), this);
        settle();
        // The edit above has reached the session, but its save is still to come: signing out has
        // to add exactly one editFields call to this count.
        const int before = int(m_core->count(QStringLiteral("editFields")));
        int savesWhenClosed = -1;
        MailComposeRemote* window = remote;
        // Notes how many saves had been asked for at the first moment the window showed as closed;
        // later changes leave the number alone because it is then no longer negative. A window
        // closed before its draft was saved would record the old count and fail below.
        connect(window, &MailComposeLink::changed, this, [&savesWhenClosed, window, this] {
            if (window->closed() && savesWhenClosed < 0)
                savesWhenClosed = int(m_core->count(QStringLiteral("editFields")));
        });
        test::awaitTask(MailComposeSession::closeAllForSignOut(false));
        settle();
        QVERIFY(spareDone);
        QVERIFY(!spareAnswer);
        QVERIFY(remote->closed());
        QCOMPARE(savesWhenClosed, before + 1);
        QCOMPARE(m_core->fields.last().subject, QStringLiteral("Unsaved"));
    }

    // The proxy applies the snapshot's directory to its engine's own:
    // the main window's directory stays as it was.
    void theWindowsDirectoryIsItsOwn()
    {
        // Both sides run in one process here, so a proxy that wrote into the store's directory
        // would go unnoticed without this copy for comparison.
        const QJsonObject mainBefore = m_store->directory().snapshot();
        QVERIFY(m_store->directory().contains(QStringLiteral("bob@x.org")));
        MailComposeSession* session = open(draftTo({}));
        auto [remote, snapshot] = connected(*session);
        MailDirectory& own = MailDirectory::of(*m_popoutContext);
        QVERIFY(&own != &m_store->directory());
        QCOMPARE(own.personFor(QStringLiteral("bob@x.org")).name, QStringLiteral("bob"));
        QCOMPARE(remote->directorySuggestions().size(), 1);
        QCOMPARE(m_store->directory().snapshot(), mainBefore);
        // The search runs on the directory taken from the snapshot: "bo" finds bob as the one
        // match.
        const QList<MailSuggestion> found = test::awaitTask(remote->suggestions(QStringLiteral("bo"), {}));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].alias, QStringLiteral("bob@x.org"));
    }

    // A recipient's chip reads the same in the main window and in the
    // pop-out window: each field names it from its link's directory (the
    // store's, the snapshot of it), whatever engine the field stands in.
    void chipsNameTheRecipientAlikeInBothWindows()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        auto [remote, snapshot] = connected(*session);
        // The casts give both entries the same type, which the braced list needs. The field knows
        // just the link and cannot tell which window it stands in.
        for (MailComposeLink* link : {static_cast<MailComposeLink*>(session), static_cast<MailComposeLink*>(remote)}) {
            MailRecipientFieldState field;
            field.setLink(link);
            QCOMPARE(field.chipLabel(QStringLiteral("Bob@x.org")), QStringLiteral("bob"));
            QVERIFY(field.isRecipient(QStringLiteral("bob@x.org")));
            QCOMPARE(field.chipLabel(QStringLiteral("stranger@y.org")), QStringLiteral("stranger@y.org"));
        }
    }

    void pickRecipients_data()
    {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("toggle");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QVariant>("expected");
        // An invalid variant stands for "no result", meaning the field keeps its recipients. That
        // differs from an empty list, which would clear them.
        const QVariant none;
        QTest::newRow("same selection") << QStringList{"ann@x.org"} << QStringList{"c:ben", "c:ben"} << true << none;
        QTest::newRow("cancelled") << QStringList{"ann@x.org"} << QStringList{"c:ben"} << false << none;
        // Ben has two aliases; the first is taken, and the new address goes behind those already
        // there.
        QTest::newRow("a person added")
            << QStringList{"ann@x.org"} << QStringList{"c:ben"} << true << QVariant(QStringList{"ann@x.org", "ben@x.org"});
        QTest::newRow("a group adds its members")
            << QStringList{"ann@x.org"} << QStringList{"g:team"} << true
            << QVariant(QStringList{"ann@x.org", "ben@x.org", "cleo@x.org"});
        QTest::newRow("an unmatched address stays, a deselected one goes")
            << QStringList{"ANN@x.org ", "zed@y.org"} << QStringList{"c:ann", "c:ben"} << true
            << QVariant(QStringList{"zed@y.org", "ben@x.org"});
    }
    // The picker over the directory the main side sends: what the window's
    // recipient field gets back.
    void pickRecipients()
    {
        QFETCH(QStringList, current);
        QFETCH(QStringList, toggle);
        QFETCH(bool, confirm);
        QFETCH(QVariant, expected);
        const QList<MailSuggestion> pool{
            suggestion("g:team", "Team", {}, true),
            suggestion("c:ann", "Ann", {"ann@x.org"}),
            suggestion("c:ben", "Ben", {"ben@x.org", "b@x.org"}),
        };
        QJsonArray suggestions;
        for (const MailSuggestion& s : pool)
            suggestions.append(s.toJson());
        const QJsonObject directory{{"me", QJsonArray{"me@x.org", "Me"}}, {"people", QJsonObject{}},
                                    {"suggestions", suggestions}};
        // No session stands behind this channel: the handler below plays the main side, so the
        // test decides what the directory holds and what the group expands to.
        auto main = m_windows->appEnd(QStringLiteral("mail_compose/pick"));
        QStringList asked;
        // The handler keeps a reference to the local list of asked methods, so it has to be taken
        // off again before the test returns. Methods it does not know get null.
        main->setHandler([&asked, directory](QString method, QVariant argument) -> QCoro::Task<QVariant> {
            asked << method;
            if (method == QLatin1String("ready"))
                co_return QVariantMap{{"fields", QVariantMap{{"topic", ""}}}};
            if (method == QLatin1String("directory"))
                co_return QString::fromUtf8(QJsonDocument(directory).toJson(QJsonDocument::Compact));
            if (method == QLatin1String("expand") && argument.toMap().value("id") == QLatin1String("g:team"))
                co_return QStringList{"ben@x.org", "cleo@x.org"};
            co_return QVariant();
        });
        MailComposeRemote* remote = remoteOn(QStringLiteral("mail_compose/pick"));
        QVERIFY(test::awaitTask(remote->connect()));
        // Drops the requests made while connecting, so that the check of the first method below
        // looks at the picking alone.
        asked.clear();
        auto picker = std::make_shared<ScriptedPicker>();
        picker->toggle = toggle;
        picker->confirm = confirm;
        const std::optional<QStringList> picked = test::awaitTask(remote->pickRecipients(picker, current));
        QCOMPARE(picker->offered.size(), 3);
        QVERIFY(picker->preselected.contains(QStringLiteral("c:ann")));
        QCOMPARE(picked ? QVariant(*picked) : QVariant(), expected);
        // The list is fetched anew for the picking. The snapshot carried no directory here, so the
        // three offered entries can have come only from this request.
        QCOMPARE(asked.first(), QStringLiteral("directory"));
        main->setHandler({});
    }

    void theWindowOpensAtTheStoredSizeWithinTheMinimum_data()
    {
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QVariant>("height");
        QTest::addColumn<QVariant>("maximized");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("shownMaximized");
        // Stands for a key that is present with null, as a preference never stored arrives. The
        // invalid variant in the first row instead makes the test leave the key "maximized" out.
        const QVariant null = QVariant::fromValue(nullptr);
        QTest::newRow("nothing stored") << null << null << QVariant() << QSize(1024, 800) << false;
        // Each side is raised to its minimum on its own: 400 becomes 560 and 300 becomes 480.
        // Sizes above the minimum, as in the next row, pass unchanged, and with nothing stored
        // 1024 x 800 is used.
        QTest::newRow("400 x 300") << QVariant(400) << QVariant(300) << QVariant(false) << QSize(560, 480) << false;
        QTest::newRow("1300 x 900 maximised") << QVariant(1300) << QVariant(900) << QVariant(true) << QSize(1300, 900)
                                               << true;
    }
    void theWindowOpensAtTheStoredSizeWithinTheMinimum()
    {
        QFETCH(QVariant, width);
        QFETCH(QVariant, height);
        QFETCH(QVariant, maximized);
        QFETCH(QSize, size);
        QFETCH(bool, shownMaximized);
        QVariantMap snapshot{{"width", width}, {"height", height}};
        if (maximized.isValid())
            snapshot.insert("maximized", maximized);
        // The request repeats the minimum next to the size, so the host can hold the user to it
        // when the window is resized later.
        const QVariantMap request = MailComposeWindow::revealRequest(snapshot);
        QCOMPARE(QSize(request.value("width").toInt(), request.value("height").toInt()), size);
        QCOMPARE(request.value("minWidth"), QVariant(560));
        QCOMPARE(request.value("minHeight"), QVariant(480));
        QCOMPARE(request.value("maximized"), QVariant(shownMaximized));
    }

    // The host's size reports go to the main side, which stores each value
    // only when it changed.
    void theSizeIsStoredOnlyWhenItChanged()
    {
        MailComposeSession* session = open(draftTo({}));
        auto [remote, snapshot] = connected(*session);
        Preferences& preferences = CoreService::instance().preferences();
        // The preferences hold whole numbers, rounded to the nearest: 700.4 is stored as 700 and
        // 600.6 as 601.
        remote->setSize(QSizeF(700.4, 600.6));
        settle();
        QCOMPARE(preferences.emailComposeWindowWidth(), std::optional<int>(700));
        QCOMPARE(preferences.emailComposeWindowHeight(), std::optional<int>(601));
        // The width equals the stored one and the height differs, so the two are looked at
        // separately.
        remote->setSize(QSizeF(700, 640));
        settle();
        QCOMPARE(preferences.emailComposeWindowWidth(), std::optional<int>(700));
        QCOMPARE(preferences.emailComposeWindowHeight(), std::optional<int>(640));
        remote->setMaximized(true);
        settle();
        QVERIFY(preferences.emailComposeWindowMaximized());
    }
};

// These tests need neither store nor session: proxies are built on bare channels, and where an
// answer is needed the test sets a handler as the main side.
class MailComposeWindowAppTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeMultiWindow> m_windows;

private slots:
    void init()
    {
        m_windows = std::make_unique<FakeMultiWindow>();
        MultiWindowFacility::install(m_windows.get());
    }
    void cleanup() { MultiWindowFacility::install(nullptr); }

    void rightToLeftByTheCanonicalLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("ur") << "ur" << true;
        // "iw" is the old code for Hebrew and has to behave like "he", which is why the code is
        // brought to its canonical form before the direction is decided.
        QTest::newRow("iw") << "iw" << true;
        QTest::newRow("he") << "he" << true;
        QTest::newRow("ar") << "ar" << true;
        QTest::newRow("fa") << "fa" << true;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("zh") << "zh" << false;
        QTest::newRow("none") << "" << false;
    }
    void rightToLeftByTheCanonicalLanguage()
    {
        QFETCH(QString, code);
        QFETCH(bool, rightToLeft);
        QCOMPARE(MailComposeWindowAppState::rightToLeftLanguage(code), rightToLeft);
        // The empty code is sent as a null entry, the others as a list with the language first and
        // nulls behind it. The state built from the locale has to agree with the static function
        // on the direction.
        const std::optional<QLocale> locale =
            MailComposeWindowAppState::localeFrom(code.isEmpty() ? QVariant::fromValue(nullptr)
                                                                 : QVariant(QVariantList{code, QVariant::fromValue(nullptr),
                                                                                         QVariant::fromValue(nullptr)}));
        MailComposeWindowAppState state(nullptr, ThemeMode::light, locale, {});
        QCOMPARE(state.rightToLeft(), rightToLeft);
    }

    void theLocaleEntryChoosesTheLanguage()
    {
        // The list names the territory but no script. Taiwan alone has to lead to traditional
        // characters, since with the language only, Chinese would come out in the simplified
        // script.
        const std::optional<QLocale> traditional = MailComposeWindowAppState::localeFrom(
            QVariantList{"zh", QVariant::fromValue(nullptr), "TW"});
        QVERIFY(traditional);
        QCOMPARE(traditional->language(), QLocale::Chinese);
        QCOMPARE(traditional->script(), QLocale::TraditionalChineseScript);
        QVERIFY(!MailComposeWindowAppState::localeFrom(QVariant::fromValue(nullptr)));
        QVERIFY(!MailComposeWindowAppState::localeFrom(QVariant()));
    }

    // The title: the trimmed subject, else what kind of mail it is, sent
    // once per distinct title.
    void theTitleFollowsTheSubject()
    {
        // Declared before the state, which holds a plain pointer to it, so that the state is
        // destroyed first.
        auto remote = std::make_unique<MailComposeRemote>(m_windows->windowChannel(QStringLiteral("t")),
                                                          MailDirectory::of(*this));
        auto main = m_windows->appEnd(QStringLiteral("t"));
        QVariantMap snapshot{{"fields", QVariantMap{{"topic", "   "}}}, {"body", "[{\"insert\":\"\\n\"}]"},
                             {"reply", true}};
        // Holds the snapshot by reference on purpose: the loop further down changes it, and the
        // next proxy to connect on this channel gets the new content.
        main->setHandler([&snapshot](QString method, QVariant) -> QCoro::Task<QVariant> {
            if (method == QLatin1String("ready"))
                co_return snapshot;
            co_return QVariant();
        });
        QVERIFY(test::awaitTask(remote->connect()));
        QStringList sent;
        MailComposeWindowAppState state(remote.get(), ThemeMode::system, std::nullopt,
                                        [&sent](const QString& title) { sent << title; });
        state.retitle();
        QCOMPARE(sent, QStringList{"Reply"});
        // Six edits give three new titles. " P " and the second "P" trim to the title already
        // shown, and so does "Plan  "; the empty subject falls back to "Reply" because the
        // snapshot said this mail is a reply.
        for (const char* topic : {"P", " P ", "P", "Plan", "Plan  ", ""})
            remote->editFields({}, {}, {}, topic, this);
        QCOMPARE(sent, (QStringList{"Reply", "P", "Plan", "Reply"}));
        QCOMPARE(state.title(), QStringLiteral("Reply"));

        const QList<std::pair<QVariantMap, QString>> kinds{{{{"forward", true}}, "Forward"},
                                                            {{{"reply", true}}, "Reply"},
                                                            {{}, "New mail"}};
        for (const auto& [flags, title] : kinds) {
            // The flags replace the whole snapshot, so the reply flag of the first part cannot
            // leak into the forward and plain cases. The subject of blanks and a tab counts as
            // empty.
            snapshot = flags;
            snapshot.insert("fields", QVariantMap{{"topic", " \t "}});
            auto other = std::make_unique<MailComposeRemote>(m_windows->windowChannel(QStringLiteral("t")),
                                                             MailDirectory::of(*this));
            QVERIFY(test::awaitTask(other->connect()));
            QStringList titles;
            MailComposeWindowAppState kind(other.get(), ThemeMode::system, std::nullopt,
                                           [&titles](const QString& t) { titles << t; });
            kind.retitle();
            QCOMPARE(titles, QStringList{title});
        }
        // The handler refers to the local snapshot and must not outlive it.
        main->setHandler({});
    }

    // The warm-up view's proxy never connects, and sends nothing whatever
    // its composer does.
    void aProxyThatNeverConnectedSendsNothing()
    {
        MailComposeRemote remote(m_windows->windowChannel(QStringLiteral("mail_compose/warmup")), MailDirectory::of(*this));
        remote.editFields({QStringLiteral("a@x.org")}, {}, {}, QStringLiteral("x"), this);
        remote.editBody(insertAt(0, QStringLiteral("x")), 3, this);
        remote.setError(MailComposeError::empty);
        remote.setMarks(true);
        remote.showMain();
        remote.log(QStringLiteral("a"), QStringLiteral("b"));
        // Without a connection nobody could answer, so send() has to finish with false and
        // attach() has to finish as well; a proxy that waited for a reply would hang here.
        QVERIFY(!test::awaitTask(remote.send(QStringLiteral("x"))));
        test::awaitTask(remote.attach({QStringLiteral("/tmp/a.pdf")}));
        settle();
        // The window's end records what the proxy sends. The settle() before gives anything queued
        // its chance to show up.
        QVERIFY(m_windows->windowEnd(QStringLiteral("mail_compose/warmup"))->sent.isEmpty());
    }

    // Locked wins over obscured; the page underneath stays.
    void lockedWinsOverObscured()
    {
        auto remote = std::make_unique<MailComposeRemote>(m_windows->windowChannel(QStringLiteral("c")),
                                                          MailDirectory::of(*this));
        MailComposeWindowAppState state(remote.get(), ThemeMode::dark, std::nullopt, {});
        QVERIFY(state.dark());
        QCOMPARE(state.cover(), MailComposeWindowAppState::Cover::none);
        // The proxy is not connected; handle() is called directly, as if the main side had sent
        // the message.
        test::awaitTask(remote->handle(QStringLiteral("obscured"), true));
        QCOMPARE(state.cover(), MailComposeWindowAppState::Cover::obscured);
        test::awaitTask(remote->handle(QStringLiteral("locked"), true));
        QCOMPARE(state.cover(), MailComposeWindowAppState::Cover::locked);
        test::awaitTask(remote->handle(QStringLiteral("locked"), false));
        // Unlocking while still obscured goes back to the obscured cover, so the two flags are
        // kept apart and locking does not overwrite the other.
        QCOMPARE(state.cover(), MailComposeWindowAppState::Cover::obscured);
        test::awaitTask(remote->handle(QStringLiteral("obscured"), false));
        QCOMPARE(state.cover(), MailComposeWindowAppState::Cover::none);
        QVERIFY_THROWS_EXCEPTION(std::exception, test::awaitTask(remote->handle(QStringLiteral("shrink"), {})));
    }

    // The picker's list: the search finds display names, nicknames and
    // aliases without regard to case; clearing it shows all again with
    // the marks kept.
    void thePickerFindsByNameAndAlias()
    {
        auto selection = std::make_shared<QSet<QString>>();
        MailPickerDialogState picker({suggestion("c:z", "Zoe", {"zoe@x.org", "joanne@y.org"}),
                                      suggestion("c:a", "Anna", {"a.k@x.org"}),
                                      suggestion("g:t", "Team", {}, true, QStringLiteral("Bannister")),
                                      suggestion("c:c", "Carl", {"carl@x.org"})},
                                     selection);
        // Rows are sorted by the shown title, which is the nickname where there is one: Anna,
        // Bannister, Carl, Zoe. Under its display name "Team" the group would stand third.
        QCOMPARE(picker.shownIds(), (QStringList{"c:a", "g:t", "c:c", "c:z"}));
        // Rows are counted in the list as currently shown, so 3 is Zoe here, and 0 is Anna in the
        // filtered list below. The tick goes at once into the shared set.
        picker.toggle(3);
        QVERIFY(selection->contains(QStringLiteral("c:z")));
        picker.setQuery(QStringLiteral(" ANN "));
        QCOMPARE(picker.shownIds(), (QStringList{"c:a", "g:t", "c:z"}));
        // Zoe moved from row 3 to row 2 and is still ticked, because ticks belong to ids and not
        // to rows.
        QCOMPARE(picker.data(picker.index(2), MailPickerDialogState::CheckedRole), QVariant(true));
        QCOMPARE(picker.data(picker.index(1), MailPickerDialogState::TitleRole), QVariant("Bannister"));
        picker.toggle(0);
        picker.setQuery(QString());
        QCOMPARE(picker.rowCount(), 4);
        QCOMPARE(*selection, (QSet<QString>{"c:z", "c:a"}));
    }
};

} // namespace mail_compose_remote_test

using mail_compose_remote_test::MailComposeRemoteTest;
using mail_compose_remote_test::MailComposeWindowAppTest;
// Both test classes carry Q_OBJECT and are defined in a source file, so the generated moc file has
// to be included at the end, after their definitions.
MERVANTA_TEST_MAIN(MailComposeRemoteTest)
MERVANTA_TEST_MAIN(MailComposeWindowAppTest)
#include "tst_mail_compose_remote.moc"
