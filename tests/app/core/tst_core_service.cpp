// The session service against the local core library: opening a session when
// the core reports an open account, the standing subscriptions, the unread
// badge, the teardown, the forced sign-out after an authentication failure,
// thumbnails and a load that fails part way. Where a test scripts what the
// core says (unread totals, worker states, a failing group manager) it plays
// those operations through the session's core calls, over real handles; one
// test opens everything on the local core's own operations.

#include "api/app/app.h"
#include "api/async/stream_state.h"
#include "api/messaging/messaging_calls.h"
#include "api/settings/setting_key.h"
#include "api/settings/settings_storage_calls.h"
#include "api/transport/core_calls.h"
#include "app/calls/engine/calling_service.h"
#include "app/chats/chat/engine/chat_drafts.h"
#include "app/core/channel_messenger.h"
#include "app/core/core_service.h"
#include "app/core/messaging_session.h"
#include "app/mail/engine/mail_formatting_marks.h"
#include "app/platform/fake_launch_at_login.h"
#include "app/platform/launch_at_login_wrapper.h"
#include "app/platform/taskbar_badge.h"
#include "app/platform/theme_integrations.h"
#include "app/platform/unread_badge.h"
#include "tests/support/local_accounts.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unordered_map>

using namespace mervanta;
using namespace mervanta::test;

namespace {

// A handle of any type, made by the local core's test function.
template <typename H>
H testHandle(HandleKind kind)
{
    return CoreCalls::sync<H>(fn::Test_makeHandle, int32_t(kind));
}

// `real`, with each call recorded by name.
template <typename R, typename... A>
std::function<R(A...)> recorded(QStringList& calls, const QString& name, std::function<R(A...)> real)
{
    return [&calls, name, real](A... args) {
        calls << name;
        return real(args...);
    };
}

// The session's core calls: the local core's own where the test needs no
// script, the test's elsewhere. Every call and stream opening is recorded by name.
struct PlayedCore {
    QStringList calls;
    std::shared_ptr<StreamState<ConversationList>> conversations;
    std::shared_ptr<StreamState<AttachmentWorkerState>> downloads;
    std::shared_ptr<StreamState<AttachmentWorkerState>> uploads;
    std::unordered_map<const void*, int64_t> unread;
    std::optional<AttachmentWorker> downloadWorker;
    std::optional<AttachmentWorker> uploadWorker;
    bool failGroupManager = false;
    int thumbnailOpens = 0;

    // A conversation-list snapshot whose unread total is `total`.
    ConversationList snapshot(int64_t total)
    {
        auto list = testHandle<ConversationList>(HandleKind::ConversationList);
        unread[list.state().get()] = total;
        return list;
    }

    SessionCalls sessionCalls(const std::shared_ptr<PlayedCore>& self)
    {
        SessionCalls c = SessionCalls::bindings();
        c.startDownloadAttachmentWorker = [self](const Messaging&) {
            self->calls << "startDownloadAttachmentWorker";
            self->downloadWorker = testHandle<AttachmentWorker>(HandleKind::AttachmentWorker);
            return *self->downloadWorker;
        };
        c.startUploadAttachmentWorker = [self](const Messaging&) {
            self->calls << "startUploadAttachmentWorker";
            self->uploadWorker = testHandle<AttachmentWorker>(HandleKind::AttachmentWorker);
            return *self->uploadWorker;
        };
        c.attachmentProgressHub = [self](const Messaging&) {
            self->calls << "attachmentProgressHub";
            return testHandle<AttachmentProgressHub>(HandleKind::AttachmentProgressHub);
        };
        c.userContact = recorded(self->calls, "userContact", c.userContact);
        c.groupManager = [self](const Messaging&) {
            self->calls << "groupManager";
            auto state = StreamState<GroupManager>::create();
            if (self->failGroupManager)
                state->addError(std::make_exception_ptr(CoreError(QStringLiteral("no group manager"))));
            else
                state->addItem(testHandle<GroupManager>(HandleKind::GroupManager));
            return Stream<GroupManager>(state);
        };
        c.settings = recorded(self->calls, "settings", c.settings);
        c.writeOnlyConversationList = [self](const Messaging&) {
            self->calls << "writeOnlyConversationList";
            return testHandle<ConversationList>(HandleKind::ConversationList);
        };
        c.writeOnlyContactList = recorded(self->calls, "writeOnlyContactList", c.writeOnlyContactList);
        c.conversationList = [self](const Messaging&) {
            self->calls << "open conversationList";
            self->conversations = StreamState<ConversationList>::create();
            return Stream<ConversationList>(self->conversations);
        };
        c.writeOnlyAttachmentList = [self](const Messaging&) {
            self->calls << "writeOnlyAttachmentList";
            return testHandle<AttachmentList>(HandleKind::AttachmentList);
        };
        c.online = recorded(self->calls, "online", c.online);
        c.userUid = recorded(self->calls, "userUid", c.userUid);
        c.workerStates = [self](const AttachmentWorker& worker) {
            auto state = StreamState<AttachmentWorkerState>::create();
            if (self->downloadWorker && worker == *self->downloadWorker) {
                self->calls << "open downloadWorkerStates";
                self->downloads = state;
            } else {
                self->calls << "open uploadWorkerStates";
                self->uploads = state;
            }
            return Stream<AttachmentWorkerState>(state);
        };
        c.onlineStates = recorded(self->calls, "open onlineStates", c.onlineStates);
        c.unreadTotal = [self](const ConversationList& list) { return self->unread.at(list.state().get()); };
        const auto thumbnails = c.thumbnailByUid;
        c.thumbnailByUid = [self, thumbnails](const ContactList& l, const Uid& u, uint32_t w, uint32_t h) {
            ++self->thumbnailOpens;
            return thumbnails(l, u, w, h);
        };
        return c;
    }
};

} // namespace

class CoreServiceTest : public QObject {
    Q_OBJECT

    LocalAccounts accounts;
    QTemporaryDir languageFolder;
    ChannelMessenger messenger;
    std::unique_ptr<UnreadBadge> badge;
    QStringList events; // what the observers saw, in order
    std::shared_ptr<PlayedCore> core;
    int dialogs = 0;
    QStringList routes;
    bool onboarding = false;
    int accountNumber = 0;
    QString profile;
    qsizetype logMark = 0;

    CoreService& service() { return CoreService::instance(); }

    // A new account, signed up and opened on a profile of its own.
    QString openAccount()
    {
        const QString name = QStringLiteral("user%1").arg(++accountNumber);
        accounts.useProfile(name);
        profile = name;
        const SigninData data = LocalAccounts::signUp(name, QStringLiteral("pass-%1").arg(name));
        App::open(data);
        return name;
    }

    void initSession()
    {
        awaitTask(service().init());
        QVERIFY(service().session() != nullptr);
    }

    void writeSetting(const QString& name, const SettingValue& value)
    {
        const SettingsStorage storage = MessagingCalls::settings(*App::messaging());
        const std::optional<StoreSettingOperation> operation = SettingKey::create(name).withValue(value);
        QVERIFY(operation.has_value());
        LocalAccounts::itemsOf(SettingsStorageCalls::write(storage, {*operation}));
    }

    // The core log of the current profile, each entry without its time.
    QStringList coreLog(const QString& folder = {}) const
    {
        QStringList entries;
        for (const QString& line : accounts.coreLogLines(folder.isEmpty() ? profile : folder))
            entries << line.section(QLatin1Char(' '), 1);
        return entries;
    }
    void markLog() { logMark = coreLog().size(); }
    QStringList loggedSinceMark() const { return coreLog().mid(logMark); }

    void pushSnapshot(int64_t total)
    {
        core->conversations->addItem(core->snapshot(total));
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(accounts.isValid());
        accounts.start();
        // The session's followers listen before any session opens, as the
        // shell's start-up makes them.
        CallingService::instance();
        MailFormattingMarks::instance();
        LaunchAtLoginWrapper::instance().setPlatform(std::make_shared<FakeLaunchAtLogin>());
        messenger.setHandler(QString::fromLatin1(TaskbarBadge::channelName), ChannelMessenger::Side::Host,
                             [this](const QString& method, const QVariant& arguments) -> QCoro::Task<QVariant> {
                                 events << (method == QLatin1String("set")
                                                ? QStringLiteral("badge ") + arguments.toMap().value("description").toString()
                                                : QStringLiteral("badge ") + method);
                                 co_return QVariant();
                             });
    }

    void init()
    {
        service().resetForTest();
        service().preferences().setLanguageFileFolder(languageFolder.path());
        core = std::make_shared<PlayedCore>();
        service().setSessionCalls(core->sessionCalls(core));
        badge = std::make_unique<UnreadBadge>(service(), messenger);
        service().preferences().setIntegrations(platformThemeIntegrations(service().preferences()));
        dialogs = 0;
        routes.clear();
        onboarding = false;
        service().setNavigation({[this] { return onboarding; }, [] { return true; },
                                 [this](const QString& path) { routes << path; },
                                 [this]() -> QCoro::Task<void> {
                                     ++dialogs;
                                     co_return;
                                 }});
        events.clear();
        connect(&service(), &CoreService::chatUnreadCountChanged, this, [this] { events << "chat count"; });
        connect(&service(), &CoreService::mailUnreadCountChanged, this, [this] { events << "mail count"; });
        connect(&service(), &CoreService::onlineStateChanged, this, [this] { events << "online state"; });
        connect(&service(), &CoreService::servicesReadyChanged, this, [this] {
            events << (service().servicesReady() ? "ready" : "not ready");
        });
    }

    void cleanup()
    {
        disconnect(&service(), nullptr, this, nullptr);
        service().teardownMessagingServices();
        core.reset();
    }

    void initTwiceGathersDeviceFactsOnce()
    {
        int facts = 0;
        int readinessTests = 0;
        service().setCoreAccess({[&readinessTests] {
                                     ++readinessTests;
                                     return AppState::preSignin;
                                 },
                                 [] { return false; }});
        service().setDeviceFacts([&facts] {
            ++facts;
            return DeviceInformation::fromFacts("desk-7", "Windows 11 Pro", "23H2");
        });
        awaitTask(service().init());
        awaitTask(service().init());
        QCOMPARE(facts, 1);
        QCOMPARE(readinessTests, 2);
        QCOMPARE(service().deviceInformation().deviceName, QStringLiteral("desk-7"));
        QCOMPARE(service().deviceInformation().osDescription, QStringLiteral("Windows 11 Pro (23H2)"));
        QVERIFY(!service().appVersionBuild().isEmpty());
        QVERIFY(!service().servicesReady());
    }

    void openAccountOpensTheSessionInOrder()
    {
        openAccount();
        bool sessionWhenReady = true;
        connect(&service(), &CoreService::servicesReadyChanged, this,
                [this, &sessionWhenReady] { sessionWhenReady = service().session() != nullptr; });
        initSession();
        QVERIFY2(!sessionWhenReady, "services were ready only after the session had opened");
        QVERIFY(service().servicesReady());
        QCOMPARE(core->calls,
                 (QStringList{// the session, in its opening order
                              "startDownloadAttachmentWorker", "startUploadAttachmentWorker", "attachmentProgressHub",
                              "userContact", "groupManager", "settings", "writeOnlyConversationList",
                              "writeOnlyContactList", "writeOnlyAttachmentList", "userUid", "online",
                              // the four subscriptions, in their order
                              "open downloadWorkerStates", "open uploadWorkerStates", "open onlineStates",
                              "open conversationList"}));
        QCOMPARE(service().session()->subscriptionCount(), std::size_t(4));
        QVERIFY(MessagingSession::downloadWorker().has_value());
        QVERIFY(service().preferences().hasStore());
        QVERIFY(CallingService::instance().isFollowingPhone());
        QVERIFY(spinUntil([this] { return service().onlineState() == OnlineState::online; }));

        // A second opening while one is open does nothing.
        const MessagingSession* first = service().session();
        awaitTask(service().initServicesIfReady());
        QCOMPARE(service().session(), first);
    }

    // The same against the local core's own operations, read from its trace
    // of stream dispatches: the session's two first items, then the four
    // subscriptions in order, then the calling service's phone state. More
    // listeners of the conversation list open no second core stream.
    void localCoreSeesTheStreamsOpenedInOrder()
    {
        service().setSessionCalls(SessionCalls::bindings());
        openAccount();
        LocalCore::waitIdle();
        LocalCore::reset();
        initSession();
        auto extra = service().session()->conversationListStream().listen([](ConversationList) {});
        auto another = service().session()->conversationListStream().listen([](ConversationList) {});
        LocalCore::waitIdle();
        // The session's streams (the preferences' reads and writes left out).
        const int userContact = fn::Messaging_userContact.id;
        const int groupManager = fn::Messaging_groupManager.id;
        const int worker = fn::AttachmentWorker_getStream.id;
        const int online = fn::Online_getStream.id;
        const int conversationList = fn::Messaging_conversationList.id;
        const int phone = fn::Messaging_phone.id;
        const QList<int> sessionStreams{userContact, groupManager, worker, online, conversationList, phone};
        QList<int> streams;
        for (const auto& event : LocalCore::trace()) {
            const QJsonObject call = event.toObject();
            const int function = call.value("args").toArray().at(0).toInt();
            if (call.value("name").toString() == QLatin1String("dispatch_call") && sessionStreams.contains(function))
                streams << function;
        }
        // The calling service opens two phone streams: the audio-device
        // monitoring's, then its own.
        QCOMPARE(streams,
                 (QList<int>{userContact, groupManager, worker, worker, online, conversationList, phone, phone}));
        QVERIFY(spinUntil([this] { return service().onlineState() == OnlineState::online; }));
    }

    void workerStatesAreLogged()
    {
        openAccount();
        initSession();
        markLog();
        AttachmentWorkerState state;
        state.processing = {{1, 10, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), QUuid::createUuid(), "a.png"},
                            {2, 20, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 6), Qt::UTC), QUuid::createUuid(), "b.pdf"}};
        core->downloads->addItem(state);
        core->uploads->addItem(AttachmentWorkerState{});
        QVERIFY(spinUntil([this] { return loggedSinceMark().filter("attachment_").size() >= 2; }));
        const QStringList logged = loggedSinceMark().filter("attachment_");
        QCOMPARE(logged,
                 (QStringList{"DEBUG UI.media: attachment_download_progress|unknown|{\"filenames\":[\"a.png\",\"b.pdf\"],"
                              "\"etas\":[\"2026-01-02T03:04:05.000Z\",\"2026-01-02T03:04:06.000Z\"]}",
                              "DEBUG UI.media: attachment_upload_progress|unknown|{\"filenames\":[],\"etas\":[]}"}));
    }

    void unreadTotalsDriveTheBadge()
    {
        openAccount();
        initSession();
        QVERIFY(spinUntil([this] { return service().onlineState() == OnlineState::online; }));
        events.clear();
        pushSnapshot(5);
        pushSnapshot(5);
        pushSnapshot(0);
        QCOMPARE(events, (QStringList{"chat count", "badge 5", "chat count", "badge clear"}));
        QCOMPARE(service().chatUnreadCount(), 0);
    }

    void teardownNotifiesInOrder()
    {
        openAccount();
        initSession();
        QVERIFY(spinUntil([this] { return service().onlineState() == OnlineState::online; }));
        pushSnapshot(3);
        service().setMailUnreadCount(1);
        ChatDrafts::instance().setText("c1", "unsent");
        // Last, once the session is gone: what the session left on disk
        // may go (the shell removes the staged copies then).
        connect(&service(), &CoreService::messagingServicesTornDown, this, [this] {
            events << (service().session() == nullptr ? "torn down" : "torn down with a session");
        });
        events.clear();

        service().teardownMessagingServices();
        QCOMPARE(events,
                 (QStringList{"chat count", "mail count", "badge clear", "online state", "not ready", "torn down"}));
        QVERIFY(ChatDrafts::instance().isEmpty());
        QCOMPARE(service().session(), nullptr);
        QVERIFY(!MessagingSession::downloadWorker().has_value());
        QVERIFY(!service().preferences().hasStore());
        QVERIFY(!CallingService::instance().isFollowingPhone());
        QCOMPARE(service().onlineState(), OnlineState::connecting);
        // The core library still has the account open: nothing signed out.
        QCOMPARE(App::state(), AppState::open);
    }

    void teardownWithoutSessionOnlyClearsDrafts()
    {
        service().setServicesReady(true);
        service().setOnlineState(OnlineState::offlineMode);
        ChatDrafts::instance().setText("c1", "unsent");
        ConversationItem answered;
        answered.id = QUuid::createUuid();
        ChatDrafts::instance().setReply("c1", answered);
        connect(&service(), &CoreService::messagingServicesTornDown, this, [this] { events << "torn down"; });
        events.clear();
        service().teardownMessagingServices();
        QVERIFY(ChatDrafts::instance().isEmpty());
        QVERIFY(events.isEmpty());
        QVERIFY(service().servicesReady());
        QCOMPARE(service().onlineState(), OnlineState::offlineMode);
    }

    void authFailureForcesOneSignOut_data()
    {
        QTest::addColumn<bool>("onOnboardingRoute");
        QTest::addColumn<int>("dialogsShown");
        QTest::addColumn<QStringList>("routesTaken");
        QTest::newRow("shell") << false << 1 << QStringList{"/sign-in"};
        QTest::newRow("onboarding route: silent") << true << 0 << QStringList{};
    }
    void authFailureForcesOneSignOut()
    {
        QFETCH(bool, onOnboardingRoute);
        QFETCH(int, dialogsShown);
        QFETCH(QStringList, routesTaken);
        onboarding = onOnboardingRoute;
        const QString name = openAccount();
        initSession();
        QVERIFY(spinUntil([this] { return service().onlineState() == OnlineState::online; }));
        int teardowns = 0;
        connect(&service(), &CoreService::servicesReadyChanged, this, [this, &teardowns] {
            if (!service().servicesReady())
                ++teardowns;
        });
        markLog();

        // The same account signs in from another profile folder.
        accounts.useProfile(name + "-elsewhere");
        LocalAccounts::signIn(name, QStringLiteral("pass-%1").arg(name));
        accounts.useProfile(name);

        QVERIFY(spinUntil([this] { return service().session() == nullptr; }));
        QTest::qWait(600); // the core's watcher looks every 250 ms: nothing more may come
        QCOMPARE(teardowns, 1);
        QCOMPARE(dialogs, dialogsShown);
        QCOMPARE(routes, routesTaken);
        QCOMPARE(service().onlineState(), OnlineState::connecting);
        // The log goes to the profile of the moment, which may still be the
        // other one while its sign-in is answered.
        const QStringList logged = loggedSinceMark() + coreLog(name + "-elsewhere");
        QCOMPARE(logged.count("INFO UI.systemEvent: connectivity_change|unknown|{\"state\":\"OnlineState.authFailure\"}"), 1);
    }

    void sharedConversationListIsOpenedOnce()
    {
        openAccount();
        initSession();
        QList<ConversationList> first;
        QList<ConversationList> second;
        auto one = service().session()->conversationListStream().listen([&first](ConversationList l) { first << l; });
        auto two = service().session()->conversationListStream().listen([&second](ConversationList l) { second << l; });
        pushSnapshot(2);
        QCOMPARE(core->calls.count("open conversationList"), 1);
        QCOMPARE(first.size(), 1);
        QCOMPARE(second.size(), 1);
        QCOMPARE(first.first(), second.first()); // the same snapshot object
        QCOMPARE(service().chatUnreadCount(), 2);
    }

    void sessionDisposesWhateverItsSubscriptionsState()
    {
        openAccount();
        auto session = awaitTask(MessagingSession::open(*App::messaging(), core->sessionCalls(core)));
        QVERIFY(!session->conversationListStream().isOpened()); // opened by the first listener
        session->dispose();                                      // nothing to cancel
        auto listening = session->conversationListStream().listen([](ConversationList) {});
        listening.cancel();
        session->addSubscription(std::move(listening)); // already cancelled
        int heard = 0;
        session->addSubscription(session->downloadWorkerStream().listen([&heard](AttachmentWorkerState) { ++heard; }));
        session->dispose();
        QCOMPARE(session->subscriptionCount(), std::size_t(0));
        core->downloads->addItem(AttachmentWorkerState{});
        QCoreApplication::processEvents();
        QCOMPARE(heard, 0);
        QVERIFY(!MessagingSession::progressHub().has_value());
        // The core streams close when the session goes.
        session.reset();
        QVERIFY(core->downloads->isCancelled());
    }

    void thumbnailsAreCountedPerHolder()
    {
        openAccount();
        initSession();
        const Uid own = service().session()->userUid();
        const auto held = service().acquireThumbnail(own);
        const auto again = service().acquireThumbnail(own);
        QCOMPARE(held, again);
        QCOMPARE(core->thumbnailOpens, 1);
        auto& entry = service().session()->thumbnails().at(own.toString());
        QCOMPARE(entry.count, 2);

        service().releaseThumbnail(own);
        QVERIFY(entry.subscription.has_value());
        service().releaseThumbnail(own);
        QCOMPARE(entry.count, 0);
        QVERIFY(!entry.subscription.has_value());
        service().releaseThumbnail(own); // nobody holds it: stays at 0
        QCOMPARE(entry.count, 0);

        QCOMPARE(service().acquireThumbnail(own), held);
        QCOMPARE(core->thumbnailOpens, 2);
        QCOMPARE(entry.count, 1);

        // Disposing keeps the observable alive for its holders, without a
        // subscription; releasing afterwards does nothing.
        service().teardownMessagingServices();
        QVERIFY(held->thread() != nullptr);
        service().releaseThumbnail(own);
        QVERIFY_THROWS_EXCEPTION(StateError, service().acquireThumbnail(own));
    }

    void formattingMarksFollowThePreference()
    {
        openAccount();
        initSession();
        QCOMPARE(MailFormattingMarks::instance().value(), service().preferences().emailShowFormatting());
        MailFormattingMarks::instance().setValue(true);
        QVERIFY(spinUntil([this] { return service().preferences().emailShowFormatting(); }));
        MailFormattingMarks::instance().setValue(false);
    }

    // A load or an opening that fails part way leaves nothing half open and
    // signs nothing out; the failure reaches the caller.
    void failedOpeningLeavesNothingOpen_data()
    {
        QTest::addColumn<bool>("missingStoreDefault");
        QTest::newRow("preference without a store default") << true;
        QTest::newRow("group manager fails") << false;
    }
    void failedOpeningLeavesNothingOpen()
    {
        QFETCH(bool, missingStoreDefault);
        openAccount();
        if (missingStoreDefault)
            writeSetting("settings.email.show_folder_list", SettingValue::null_());
        else
            core->failGroupManager = true;

        bool failed = false;
        try {
            awaitTask(service().init());
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(!service().servicesReady());
        QCOMPARE(service().session(), nullptr);
        QVERIFY(!service().preferences().hasStore());
        QCOMPARE(App::state(), AppState::open);
        QVERIFY(App::messaging().has_value());

        if (missingStoreDefault) {
            // The call-routing subscriptions were cancelled: a later change
            // of the STUN list reaches the preferences no more.
            const std::optional<QStringList> before = service().preferences().stunList();
            writeSetting("settings.advanced_settings.call_routing.stun_servers",
                         SettingValue::stringList({"stun:elsewhere.example:3478"}));
            QTest::qWait(100);
            QCOMPARE(service().preferences().stunList(), before);
            // Mended, the next attempt opens the session.
            writeSetting("settings.email.show_folder_list", SettingValue::reset());
            initSession();
            QVERIFY(service().servicesReady());
        }
    }
};

MERVANTA_TEST_MAIN(CoreServiceTest)
#include "tst_core_service.moc"
