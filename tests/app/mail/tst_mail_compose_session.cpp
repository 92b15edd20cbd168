// The compose session over a mail core in memory, a manual clock and a
// multi-window facility in memory: the autosave after the last of a burst
// of edits, close and its single save (with its failure shown), dismissed
// drafts, edits from the pop-out window that are not echoed back, send
// while busy and the send errors, the pop-out with its spare window, the
// window vanishing, the focus of pop-out windows, and the sign-out step
// that closes every session.

#include "app/core/manual_clock.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/engine/mail_store.h"
#include "app/widgets/modal_manager.h"
#include "tests/support/await_task.h"
#include "tests/support/core_event_log.h"
#include "tests/support/fake_mail_access.h"
#include "tests/support/fake_multi_window.h"
#include "tests/support/test_registry.h"

#include <QThreadPool>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeMailAccess;
using mervanta::test::FakeMultiWindow;

namespace mail_compose_session_test {

using namespace std::chrono_literals;

Uid personUid(int n)
{
    return Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0'))));
}

MailDirectoryContact contact(int n, const QString& alias)
{
    return MailDirectoryContact{personUid(n), alias.section(QLatin1Char('@'), 0, 0), std::nullopt, alias, {}, false,
                                std::nullopt};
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

QJsonArray insertAt(int position, const QString& text)
{
    QJsonArray delta;
    if (position > 0)
        delta.append(QJsonObject{{"retain", position}});
    delta.append(QJsonObject{{"insert", text}});
    return delta;
}

// The texts of the result sheets on screen, oldest first.
QStringList sheets()
{
    ModalManager& manager = ModalManager::instance();
    const int role = manager.roleNames().key("text");
    QStringList texts;
    for (int row = 0; row < manager.rowCount(); ++row)
        texts << manager.data(manager.index(row), role).toString();
    return texts;
}

class MailComposeSessionTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeMailAccess::Core> m_core;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeMultiWindow> m_windows;
    // Core mail ids stay unique across the tests: the dismissed drafts of
    // the process outlive a test.
    int m_nextMailId = 1;

    MailStore& store() { return *m_store; }

    int saves() const { return m_core->count(QStringLiteral("editFields")); }

    MailComposeSession* open(std::shared_ptr<MailDraft> draft = std::make_shared<MailDraft>(), QVariant anchor = {})
    {
        return new MailComposeSession(std::move(draft), std::move(anchor), store());
    }

    std::shared_ptr<MailDraft> draftTo(const QStringList& to, const QString& topic = QStringLiteral("Hello"))
    {
        auto draft = std::make_shared<MailDraft>();
        draft->recipients = to;
        draft->topic = topic;
        draft->body = QJsonArray{QJsonObject{{"insert", "Hi there\n"}}};
        return draft;
    }

    void typeTopic(MailComposeSession& session, const QString& topic, const void* source = nullptr)
    {
        session.editFields(session.to(), session.cc(), session.bcc(), topic, source);
    }

    // Pops the session out and lets its window say "ready".
    std::shared_ptr<FakeMultiWindow::End> popOutReady(MailComposeSession& session)
    {
        session.popOut();
        settle();
        if (!session.windowId())
            return nullptr;
        const QString channel = channelOf(m_windows->created.last());
        auto window = m_windows->windowEnd(channel);
        (void)test::awaitTask(window->invoke(QStringLiteral("ready"), {}));
        window->sent.clear();
        m_windows->appEnd(channel)->sent.clear();
        return window;
    }

    static QString channelOf(const FakeMultiWindow::Window& window)
    {
        return QJsonDocument::fromJson(window.argument.toUtf8()).object().value("channel").toString();
    }

    QStringList sentTo(const QString& channel) const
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
        m_core = std::make_shared<FakeMailAccess::Core>();
        m_core->nextId = m_nextMailId;
        m_core->me = MailDirectoryMe{personUid(1), QStringLiteral("me@x.org"), QStringLiteral("Me"), std::nullopt};
        m_store = std::make_unique<MailStore>();
        store().setCoreAccessFactory([this] { return std::make_unique<FakeMailAccess>(m_core); });
        store().directory().uidText = [](const Uid& value) { return value.value().toString(QUuid::WithoutBraces); };
        store().start();
        settle();
        QVERIFY(store().ready());
        m_core->contactStreams.last()->addItem(MailContactSnapshot{
            1, [](int64_t) { return FakeMailAccess::answer(contact(2, QStringLiteral("bob@x.org"))); }});
        settle();
        m_core->calls.clear();
        ModalManager::instance().resetForTest();
        ModalManager::instance().setAttached(true);
        test::CoreEventLog::mark();
    }

    void cleanup()
    {
        MailComposeSession::releaseSpare();
        (void)MailComposeSession::closeAllForSignOut(true);
        // The windows go, and with them the finished sessions they kept.
        for (const QString& id : QStringList(m_windows->open))
            m_windows->closeWindow(id);
        settle();
        QVERIFY(!MailComposeSession::shared().hasPopouts());
        m_nextMailId = m_core->nextId;
        QVERIFY(MailComposeSession::sessions().isEmpty());
        m_store.reset();
        settle();
        MultiWindowFacility::install(nullptr);
        Clock::install(nullptr);
        ModalManager::instance().setAttached(false);
        ModalManager::instance().resetForTest();
    }

    // Every edit restarts the 600 ms: one save follows the last of a
    // burst, and the session reads saved once it ended.
    void aBurstOfEditsSavesOnce600msAfterTheLast()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        QVERIFY(session->saved());
        for (const QString& topic : {QStringLiteral("P"), QStringLiteral("Pl"), QStringLiteral("Pla")}) {
            typeTopic(*session, topic);
            QVERIFY(!session->saved());
            m_clock->advance(100ms);
            settle();
        }
        m_clock->advance(499ms);
        settle();
        QCOMPARE(saves(), 0);
        m_clock->advance(1ms);
        settle();
        QCOMPARE(saves(), 1);
        QVERIFY(session->saved());
        QCOMPARE(m_core->fields.last().subject, QStringLiteral("Pla"));
        QVERIFY(session->draft()->email);
        QCOMPARE(MailComposeSession::forEmail(session->draft()->email), session);
        m_clock->advance(5s);
        settle();
        QCOMPARE(saves(), 1);
    }

    // A failed autosave shows saveFailed; the next edit clears it.
    void aFailedAutosaveShowsUntilTheNextEdit()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        m_core->failing.insert(QStringLiteral("create"));
        typeTopic(*session, QStringLiteral("Plans"));
        m_clock->advance(600ms);
        settle();
        QCOMPARE(session->error(), std::optional(MailComposeError::saveFailed));
        typeTopic(*session, QStringLiteral("Plans!"));
        QCOMPARE(session->error(), std::nullopt);
    }

    // close cancels a pending autosave and queues exactly one save, and
    // only for a session that changed or whose draft has a core mail.
    void closeQueuesOneSaveWhenThereIsSomethingToKeep_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("savedBefore");
        QTest::addColumn<int>("savesAfterClose");
        QTest::newRow("edited, autosave pending") << true << false << 1;
        QTest::newRow("untouched new mail") << false << false << 0;
        QTest::newRow("untouched draft with a core mail") << false << true << 1;
    }
    void closeQueuesOneSaveWhenThereIsSomethingToKeep()
    {
        QFETCH(bool, edited);
        QFETCH(bool, savedBefore);
        QFETCH(int, savesAfterClose);
        auto draft = draftTo({QStringLiteral("bob@x.org")});
        if (savedBefore) {
            test::awaitTask(store().saveDraft(draft));
            m_core->calls.clear();
        }
        MailComposeSession* session = open(draft);
        session->addView(); // the composer that closes it
        if (edited)
            typeTopic(*session, QStringLiteral("Plans"));
        QSignalSpy registry(&MailComposeSession::shared(), &MailComposeRegistry::changed);
        session->close();
        QVERIFY(session->closed());
        QVERIFY(!session->autosavePending());
        QVERIFY(!MailComposeSession::sessions().contains(session));
        QCOMPARE(registry.size(), 1);
        m_clock->advance(2s);
        settle();
        QCOMPARE(saves(), savesAfterClose);
        // A closed session takes no more edits.
        typeTopic(*session, QStringLiteral("Later"));
        QCOMPARE(session->topic(), edited ? QStringLiteral("Plans") : QStringLiteral("Hello"));
        session->removeView();
    }

    // The dismissed set holds drafts: a draft whose core mail was made by
    // the save of its closing counts. Closing without dismiss adds none.
    void dismissedCountsTheIdThatTheClosingSaveMade()
    {
        MailComposeSession* dismissedOne = open(draftTo({QStringLiteral("bob@x.org")}));
        typeTopic(*dismissedOne, QStringLiteral("Plans"));
        dismissedOne->close();
        MailComposeSession* keptOne = open(draftTo({QStringLiteral("bob@x.org")}));
        typeTopic(*keptOne, QStringLiteral("Other"));
        const std::shared_ptr<MailDraft> kept = keptOne->draft();
        keptOne->close(false);
        const std::shared_ptr<MailDraft> dismissed = dismissedOne->draft();
        QVERIFY(!dismissed->email);
        settle();
        QVERIFY(dismissed->email);
        QVERIFY(kept->email);
        QVERIFY(MailComposeSession::dismissed(*dismissed->email));
        QVERIFY(!MailComposeSession::dismissed(*kept->email));
    }

    // The mend: a failed closing save loses the last edits, so it is logged
    // and shown on the main window.
    void aFailedClosingSaveIsLoggedAndShown()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        typeTopic(*session, QStringLiteral("Plans"));
        m_core->failing.insert(QStringLiteral("create"));
        session->close();
        settle();
        QCOMPARE(sheets(), QStringList{QStringLiteral("The draft could not be saved.")});
        const QStringList events = test::CoreEventLog::events();
        QVERIFY2(std::any_of(events.cbegin(), events.cend(),
                             [](const QString& line) { return line.contains("mail_compose_close_save_failed"); }),
                 qPrintable(events.join('\n')));
    }

    void discardDeletesTheCoreMailAndFinishes()
    {
        auto draft = draftTo({QStringLiteral("bob@x.org")});
        test::awaitTask(store().saveDraft(draft));
        const QString id = draft->email->toString(QUuid::WithoutBraces);
        MailComposeSession* session = open(draft);
        typeTopic(*session, QStringLiteral("Plans"));
        m_core->calls.clear();
        session->discard();
        QVERIFY(session->closed());
        m_clock->advance(1s);
        settle();
        QCOMPARE(m_core->calls, QStringList{"remove " + id});
    }

    // A send refused by the store's checks shows the same error; any other
    // failure shows sendFailed; a session that is busy answers false and
    // leaves the store alone.
    void sendFailuresMapToTheComposerErrors_data()
    {
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("coreFails");
        QTest::addColumn<int>("error");
        QTest::newRow("no recipients") << QStringList{} << "Hi" << false << int(MailComposeError::noRecipients);
        QTest::newRow("invalid address") << QStringList{"nobody@x.org"} << "Hi" << false
                                         << int(MailComposeError::invalidAddress);
        QTest::newRow("failed") << QStringList{"bob@x.org"} << "Hi" << true << int(MailComposeError::sendFailed);
    }
    void sendFailuresMapToTheComposerErrors()
    {
        QFETCH(QStringList, to);
        QFETCH(QString, topic);
        QFETCH(bool, coreFails);
        QFETCH(int, error);
        MailComposeSession* session = open(draftTo(to, topic));
        if (coreFails)
            m_core->failing.insert(QStringLiteral("create"));
        const bool sent = test::awaitTask(session->send(QStringLiteral("(No subject)")));
        QVERIFY(!sent);
        QVERIFY(!session->busy());
        QVERIFY(!session->closed());
        QCOMPARE(session->error(), std::optional(MailComposeError(error)));
        QCOMPARE(MailComposeErrorExtension::ofSend(MailSendError::failed), MailComposeError::sendFailed);
        QCOMPARE(int(MailComposeError::sendFailed), 6);
    }

    void anEmptyMailIsRefusedAsEmpty()
    {
        auto draft = std::make_shared<MailDraft>();
        draft->recipients = {QStringLiteral("bob@x.org")};
        MailComposeSession* session = open(draft);
        QVERIFY(!test::awaitTask(session->send(QStringLiteral("(No subject)"))));
        QCOMPARE(session->error(), std::optional(MailComposeError::empty));
    }

    void sendWhileBusyAnswersFalseWithoutAStoreCall()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        m_core->hanging.insert(QStringLiteral("create"));
        bool firstDone = false;
        auto first = [](MailComposeSession* session, bool& done) -> QCoro::Task<void> {
            co_await session->send(QStringLiteral("(No subject)"));
            done = true;
        }(session, firstDone);
        settle();
        QVERIFY(session->busy());
        const QStringList before = m_core->calls;
        QVERIFY(!test::awaitTask(session->send(QStringLiteral("(No subject)"))));
        QCOMPARE(m_core->calls, before);
        QVERIFY(!firstDone);
        // The hanging command ends at its limit, and the first send with it:
        // nothing is left suspended when the test ends.
        m_clock->advance(10s);
        settle();
        QVERIFY(firstDone);
    }

    // A sent mail finishes the session; a listener of `sent` hears of it,
    // else the main window shows the notice.
    void aSentMailReachesTheSentListenerOrTheNotice()
    {
        MailComposeSession* heard = nullptr;
        auto listener = std::make_unique<QObject>();
        connect(&MailComposeSession::shared(), &MailComposeRegistry::sent, listener.get(),
                [&heard](MailComposeSession* session) { heard = session; });
        MailComposeSession* first = open(draftTo({QStringLiteral("bob@x.org")}));
        first->addView();
        QVERIFY(test::awaitTask(first->send(QStringLiteral("(No subject)"))));
        QCOMPARE(heard, first);
        QVERIFY(first->closed());
        first->removeView();
        QVERIFY(sheets().isEmpty());
        QCOMPARE(m_core->count(QStringLiteral("sendDraft")), 1);

        listener.reset();
        MailComposeSession* second = open(draftTo({QStringLiteral("bob@x.org")}));
        QVERIFY(test::awaitTask(second->send(QStringLiteral("(No subject)"))));
        QCOMPARE(sheets(), QStringList{QStringLiteral("Email sent")});
    }

    // The store's start is held while a session lives and given back once
    // the draft's queued commands ran.
    void theStoreIsHeldUntilTheQueuedSaveRan()
    {
        const int starts = store().startCount();
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        QCOMPARE(store().startCount(), starts + 1);
        typeTopic(*session, QStringLiteral("Plans"));
        m_core->hanging.insert(QStringLiteral("create"));
        session->close(false);
        settle();
        QCOMPARE(store().startCount(), starts + 1);
        m_clock->advance(10s); // the command's limit
        settle();
        QCOMPARE(store().startCount(), starts);
    }

    // A failed attach shows attachFailed, re-reads the list and leaves
    // busy; an empty list does nothing.
    void aFailedAttachShowsAttachFailed()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        QSignalSpy changed(session, &MailComposeLink::changed);
        test::awaitTask(session->attach({}));
        QCOMPARE(changed.size(), 0);
        m_core->failing.insert(QStringLiteral("create"));
        test::awaitTask(session->attach({QStringLiteral("/nowhere/file.pdf")}));
        QCOMPARE(session->error(), std::optional(MailComposeError::attachFailed));
        QVERIFY(!session->busy());
        QVERIFY(session->attachments().isEmpty());
        QCOMPARE(changed.size(), 2); // busy, then done
    }

    void registryLookups()
    {
        MailComposeSession* pane = open(draftTo({}));
        MailComposeSession* first = open(draftTo({}), QStringLiteral("thread-1"));
        MailComposeSession* second = open(draftTo({}), QStringLiteral("thread-1"));
        QCOMPARE(MailComposeSession::sessions(), (QList<MailComposeSession*>{pane, first, second}));
        QCOMPARE(MailComposeSession::anchoredTo(QStringLiteral("thread-1")), second);
        QCOMPARE(MailComposeSession::anchoredTo(QStringLiteral("thread-2")), nullptr);
        QCOMPARE(MailComposeSession::forEmail(std::nullopt), nullptr);
        second->close(false);
        QCOMPARE(MailComposeSession::anchoredTo(QStringLiteral("thread-1")), first);
    }

    // ------------------------------------------------------------ pop-out

    // Edits from the window reach the main-window views and the autosave
    // but are not sent back; edits of the main window are sent.
    void popoutEditsAreNotEchoedBack()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        session->addView();
        const auto window = popOutReady(*session);
        QVERIFY(window);
        const QString channel = window->name();
        QList<MailComposeEdit> edits;
        connect(session, &MailComposeLink::edited, this, [&edits](const MailComposeEdit& edit) { edits << edit; });

        test::awaitTask(window->invoke(QStringLiteral("fields"),
                                       QVariantMap{{"topic", "From the window"},
                                                   {"to", QStringList{"bob@x.org"}},
                                                   {"cc", QStringList{}},
                                                   {"bcc", QStringList{}}}));
        test::awaitTask(window->invoke(
            QStringLiteral("delta"),
            QVariantMap{{"delta", QString::fromUtf8(QJsonDocument(insertAt(0, "Yo ")).toJson())}, {"length", 12}}));
        QCOMPARE(edits.size(), 2);
        QCOMPARE(edits[0].source, MailComposeSession::popoutSource());
        QVERIFY(edits[0].fields);
        QCOMPARE(edits[1].length, std::optional(12));
        QCOMPARE(session->topic(), QStringLiteral("From the window"));
        QCOMPARE(session->body(), (QJsonArray{QJsonObject{{"insert", "Yo Hi there\n"}}}));
        QVERIFY(!sentTo(channel).contains("fields"));
        QVERIFY(!sentTo(channel).contains("delta"));
        QVERIFY(session->autosavePending());
        m_clock->advance(600ms);
        settle();
        QCOMPARE(saves(), 1);

        session->editBody(insertAt(0, "A"), 13, nullptr);
        typeTopic(*session, QStringLiteral("From the main window"));
        settle();
        QVERIFY(sentTo(channel).contains("delta"));
        QVERIFY(sentTo(channel).contains("fields"));
        // Status goes only when it changed.
        QCOMPARE(sentTo(channel).count("status"), 3); // unsaved, saved, unsaved again
        session->removeView();
    }

    void anEditThatDoesNotFitSendsTheWholeBody()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        session->addView();
        const auto window = popOutReady(*session);
        QVERIFY(window);
        session->editBody(insertAt(500, "far away"), 600, nullptr);
        settle();
        QCOMPARE(sentTo(window->name()), QStringList{"body"});
        QVERIFY(!session->hasChanged());
        session->removeView();
    }

    // The window's start argument names its channel; popOut on a session
    // that has its window asks it to come forward and makes none.
    void popOutTwiceFocusesTheWindow()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        QSignalSpy popouts(&MailComposeSession::shared(), &MailComposeRegistry::hasPopoutsChanged);
        const auto window = popOutReady(*session);
        QVERIFY(window);
        QCOMPARE(m_windows->created.size(), 1);
        const FakeMultiWindow::Window made = m_windows->created.first();
        QVERIFY(made.hidden);
        const QJsonObject start = QJsonDocument::fromJson(made.argument.toUtf8()).object();
        QCOMPARE(start.value("type").toString(), QStringLiteral("mail_compose"));
        QVERIFY(QRegularExpression(QStringLiteral("^mail_compose/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(start.value("channel").toString())
                    .hasMatch());
        QCOMPARE(session->windowId(), std::optional(made.id));
        QVERIFY(session->windowReady());
        QVERIFY(MailComposeSession::shared().hasPopouts());
        QCOMPARE(popouts.size(), 1);

        session->popOut();
        settle();
        QCOMPARE(m_windows->created.size(), 1);
        QCOMPARE(sentTo(window->name()), QStringList{"focus"});
    }

    void aFailedWindowCreationIsLoggedAndKeepsTheSessionInTheMainWindow()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        m_windows->failCreation = true;
        session->popOut();
        settle();
        QVERIFY(!session->windowId());
        QVERIFY(!MailComposeSession::shared().hasPopouts());
        const QStringList events = test::CoreEventLog::events();
        QVERIFY2(std::any_of(events.cbegin(), events.cend(),
                             [](const QString& line) { return line.contains("mail_compose_popout_failed"); }),
                 qPrintable(events.join('\n')));
        // It can try again.
        m_windows->failCreation = false;
        QVERIFY(popOutReady(*session));
        QVERIFY(session->windowId());
    }

    // The user closed the window: a session that no main-window view shows
    // is closed (its changes saved); one that a view shows stays open.
    void theWindowVanishing_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("no view shows it") << false;
        QTest::newRow("the compose pane shows it") << true;
    }
    void theWindowVanishing()
    {
        QFETCH(bool, shown);
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        if (shown)
            session->addView();
        const auto window = popOutReady(*session);
        QVERIFY(window);
        typeTopic(*session, QStringLiteral("Plans"), MailComposeSession::popoutSource());
        test::awaitTask(window->invoke(QStringLiteral("focused"), true));
        QVERIFY(MailComposeSession::shared().focused());

        // A closed session that nothing shows goes away by itself.
        const QPointer<MailComposeSession> guard(session);
        const std::shared_ptr<MailDraft> draft = session->draft();
        QSignalSpy registry(&MailComposeSession::shared(), &MailComposeRegistry::changed);
        m_windows->closeWindow(*session->windowId());
        settle();
        QVERIFY(!MailComposeSession::shared().hasPopouts());
        QVERIFY(!MailComposeSession::shared().focused());
        QVERIFY(!m_windows->appEnd(window->name())->hasHandler());
        QCOMPARE(MailComposeSession::sessions().contains(session), shown);
        QCOMPARE(registry.size(), shown ? 1 : 2); // window lost, then finished
        QCOMPARE(saves(), shown ? 0 : 1);
        QCOMPARE(draft->email.has_value(), !shown);
        QVERIFY(!MailComposeSession::dismissed(draft->email.value_or(QUuid())));
        if (shown) {
            QVERIFY(!guard->windowId());
            QVERIFY(!guard->closed());
            session->removeView();
        }
    }

    // closeDetached leaves the sessions that have a window.
    void closeDetachedKeepsSessionsInWindows()
    {
        MailComposeSession* inWindow = open(draftTo({QStringLiteral("bob@x.org")}));
        QVERIFY(popOutReady(*inWindow));
        MailComposeSession* detached = open(draftTo({QStringLiteral("bob@x.org")}));
        MailComposeSession::closeDetached();
        QVERIFY(detached->closed());
        QVERIFY(!inWindow->closed());
        QCOMPARE(MailComposeSession::sessions(), QList<MailComposeSession*>{inWindow});
    }

    // The spare is made ahead and used by the next pop-out; its requests
    // wait for a session; a dropped spare answers them with null; the slot
    // fills again 2 s after a pop-out.
    void theSpareWindow()
    {
        MailComposeSession::prewarm();
        settle();
        QCOMPARE(m_windows->created.size(), 1);
        const QString channel = channelOf(m_windows->created.first());
        auto window = m_windows->windowEnd(channel);
        std::optional<QVariant> answer;
        auto ready = [](std::shared_ptr<FakeMultiWindow::End> window,
                        std::optional<QVariant>& answer) -> QCoro::Task<void> {
            answer = co_await window->invoke(QStringLiteral("ready"), {});
        }(window, answer);
        settle();
        QVERIFY(!answer);

        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}, QStringLiteral("Spare")));
        session->popOut();
        settle();
        QCOMPARE(m_windows->created.size(), 1);
        QVERIFY(answer);
        QCOMPARE(answer->toMap().value("fields").toMap().value("topic").toString(), QStringLiteral("Spare"));
        QVERIFY(session->windowReady());
        m_clock->advance(2s);
        settle();
        QCOMPARE(m_windows->created.size(), 2);

        // Dropped before anyone claimed it: "ready" gets null.
        auto second = m_windows->windowEnd(channelOf(m_windows->created.last()));
        std::optional<QVariant> secondAnswer;
        auto secondReady = [](std::shared_ptr<FakeMultiWindow::End> window,
                              std::optional<QVariant>& answer) -> QCoro::Task<void> {
            answer = co_await window->invoke(QStringLiteral("ready"), {});
        }(second, secondAnswer);
        settle();
        MailComposeSession::releaseSpare();
        settle();
        QVERIFY(secondAnswer);
        QVERIFY(secondAnswer->isNull());
        QVERIFY(!m_windows->appEnd(second->name())->hasHandler());
    }

    // A finished session's window gets "close" and later requests get the
    // finished answers.
    void aFinishedSessionTellsItsWindowAndAnswersAsFinished()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        const auto window = popOutReady(*session);
        QVERIFY(window);
        test::awaitTask(window->invoke(QStringLiteral("close"), {}));
        QVERIFY(session->closed());
        QCOMPARE(sentTo(window->name()).last(), QStringLiteral("close"));
        QVERIFY(test::awaitTask(window->invoke(QStringLiteral("ready"), {})).isNull());
        QCOMPARE(test::awaitTask(window->invoke(QStringLiteral("send"), QVariantMap{{"noSubject", "x"}})),
                 QVariant(false));
        test::awaitTask(window->invoke(QStringLiteral("focused"), true));
        QVERIFY(!MailComposeSession::shared().focused());
        QVERIFY(MailComposeSession::dismissed(session->draft()->email.value_or(QUuid())) || !session->draft()->email);
        // A malformed request fails.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 test::awaitTask(window->invoke(QStringLiteral("fields"), QStringLiteral("oops"))));
        QVERIFY_THROWS_EXCEPTION(std::exception, test::awaitTask(window->invoke(QStringLiteral("unknown"), {})));
        m_windows->closeWindow(*session->windowId());
        settle();
    }

    // The window sets and clears errors by index; "remove" of a part that
    // no attachment has does nothing; "resync" answers the snapshot.
    void windowRequestsOnAnOpenSession()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        session->addView();
        const auto window = popOutReady(*session);
        QVERIFY(window);
        test::awaitTask(window->invoke(QStringLiteral("error"), QVariantMap{{"error", 2}}));
        QCOMPARE(session->error(), std::optional(MailComposeError::imageLimit));
        test::awaitTask(window->invoke(QStringLiteral("error"), QVariantMap{{"error", QVariant::fromValue(nullptr)}}));
        QCOMPARE(session->error(), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(std::exception, test::awaitTask(window->invoke(QStringLiteral("error"),
                                                                                QVariantMap{{"error", 7}})));
        test::awaitTask(window->invoke(QStringLiteral("remove"), QVariantMap{{"index", 4}}));
        QVERIFY(!session->busy());
        QVERIFY(m_core->calls.isEmpty());
        const QVariantMap snapshot = test::awaitTask(window->invoke(QStringLiteral("resync"), {})).toMap();
        QCOMPARE(snapshot.value("fields").toMap().value("to").toStringList(), QStringList{"bob@x.org"});
        QCOMPARE(snapshot.value("status").toMap().value("saved").toBool(), true);
        QCOMPARE(snapshot.value("body").toString(), QStringLiteral(R"([{"insert":"Hi there\n"}])"));
        session->removeView();
    }

    // ----------------------------------------------------------- sign-out

    // Before the services go, every session closes without dismiss; what
    // changed is saved, unless the account's data is being erased.
    void signingOutClosesEverySession_data()
    {
        QTest::addColumn<bool>("erasing");
        QTest::newRow("sign-out keeps the draft") << false;
        QTest::newRow("erasing saves nothing") << true;
    }
    void signingOutClosesEverySession()
    {
        QFETCH(bool, erasing);
        MailComposeSession* edited = open(draftTo({QStringLiteral("bob@x.org")}));
        typeTopic(*edited, QStringLiteral("Plans"));
        const std::shared_ptr<MailDraft> draft = edited->draft();
        MailComposeSession* untouched = open(draftTo({QStringLiteral("bob@x.org")}));
        bool done = false;
        auto signingOut = [](bool erasing, bool& done) -> QCoro::Task<void> {
            co_await CoreService::instance().prepareTeardown(erasing);
            done = true;
        }(erasing, done);
        QVERIFY(edited->closed());
        QVERIFY(untouched->closed());
        QVERIFY(MailComposeSession::sessions().isEmpty());
        settle();
        QVERIFY(done);
        QCOMPARE(saves(), erasing ? 0 : 1);
        QCOMPARE(draft->email.has_value(), !erasing);
        if (!erasing)
            QVERIFY(!MailComposeSession::dismissed(*draft->email));
        m_clock->advance(1s);
        settle();
        QCOMPARE(saves(), erasing ? 0 : 1);
    }

    // The wait for the saves ends at the store's command limit.
    void signOutWaitsAtMostTheCommandLimit()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        typeTopic(*session, QStringLiteral("Plans"));
        m_core->hanging.insert(QStringLiteral("create"));
        bool done = false;
        auto signingOut = [](bool& done) -> QCoro::Task<void> {
            co_await MailComposeSession::closeAllForSignOut(false);
            done = true;
        }(done);
        settle();
        m_clock->advance(9999ms);
        settle();
        QVERIFY(!done);
        m_clock->advance(1ms);
        settle();
        QVERIFY(done);
    }

    // A teardown that nobody prepared still leaves no session behind.
    void anUnpreparedTeardownLeavesNoSession()
    {
        MailComposeSession* session = open(draftTo({QStringLiteral("bob@x.org")}));
        typeTopic(*session, QStringLiteral("Plans"));
        emit CoreService::instance().messagingServicesEnding();
        QVERIFY(session->closed());
        QVERIFY(MailComposeSession::sessions().isEmpty());
        m_clock->advance(1s);
        settle();
        QCOMPARE(saves(), 0);
    }
};

} // namespace mail_compose_session_test

using mail_compose_session_test::MailComposeSessionTest;
MERVANTA_TEST_MAIN(MailComposeSessionTest)
#include "tst_mail_compose_session.moc"
