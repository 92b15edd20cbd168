// The set-up of the view tests that run the whole root view (the shell, the
// route table's pages, what a screen reader finds) and of the features whose
// pages they drive through it: the PIN lock, the permission pages, the
// settings pages and text input. The tests reach the world around the views
// through testHost, pinBackend and devicePermissions.

#include "api/app/app.h"
#include "api/settings/settings_storage_calls.h"
#include "app/chats/capture/engine/capture_extras.h"
#include "app/core/core_service.h"
#include "app/core/method_channel.h"
#include "app/input/engine/spell_check_word_list.h"
#include "app/input/states/secure_keyboard_state.h"
#include "app/permissions/engine/fake_device_permissions.h"
#include "app/pinlock/engine/service_pin_lock_backend.h"
#include "app/pinlock/states/pin_lock_setup_extra.h"
#include "app/platform/fake_updater_launcher.h"
#include "app/platform/fake_version_document_fetcher.h"
#include "app/platform/update_service.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/app_routes.h"
#include "app/routing/media_viewer_extra.h"
#include "app/routing/route_page.h"
#include "app/settings/states/update_page_state.h"
#include "app/widgets/engine_context.h"
#include "app/shell/root_view_state.h"
#include "app/widgets/participant_list.h"
#include "app/widgets/select_participants_extra.h"
#include "tests/support/accessible_names.h"
#include "tests/support/fail_on_warnings.h"
#include "tests/support/fake_panel_source.h"
#include "tests/support/local_accounts.h"
#include "tests/support/memory_pin_lock_backend.h"
#include "tests/support/session_settings.h"
#include "tests/support/test_uids.h"
#include "tests/support/view_test_registry.h"
#include "tests/support/view_test_setup.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace mervanta;

namespace {

// One account of the local core for the whole run (the core's bindings
// start once per process), opened when a test first asks for it.
test::LocalAccounts& viewAccounts()
{
    static test::LocalAccounts accounts;
    static bool opened = false;
    if (!opened) {
        opened = true;
        accounts.start();
        accounts.useProfile(QStringLiteral("ann"));
        App::open(test::LocalAccounts::signUp(QStringLiteral("ann"), QStringLiteral("Ann-Pass")));
    }
    return accounts;
}

} // namespace

// What the QML tests may change of the world around the views.
class TestHost : public QObject {
    Q_OBJECT

public:
    explicit TestHost(EngineContext& context)
        : m_context(context)
    {
    }

    Q_INVOKABLE void setPin(const QString& pin) { CoreService::instance().preferences().setPinValue(pin); }
    Q_INVOKABLE void setDark(bool dark)
    {
        CoreService::instance().preferences().setThemeModeValue(dark ? ThemeMode::dark : ThemeMode::light);
    }
    Q_INVOKABLE void setTextScale(double scale) { CoreService::instance().preferences().setTextScaleValue(scale); }
    Q_INVOKABLE void setRightToLeft(bool on)
    {
        CoreService::instance().preferences().setLanguageValue(on ? AppLanguagePreference::arabic
                                                               : AppLanguagePreference::english);
    }
    // The interface language as the language file gives it at a start
    // (no event logged: the views run without the core library).
    Q_INVOKABLE void setLanguage(int preference)
    {
        CoreService::instance().preferences().setLanguageValue(AppLanguagePreference(preference));
    }
    // Signs in to a local account and loads the preferences from its
    // store, as the start of a session does: the setters then log into the
    // core's event log and store.
    Q_INVOKABLE void loadAccountPreferences()
    {
        const test::LocalAccounts& accounts = viewAccounts();
        Preferences& preferences = CoreService::instance().preferences();
        preferences.setLanguageFileFolder(accounts.profileDir(QStringLiteral("ann")));
        test::awaitTask(preferences.loadThemeFromSecureStorage(test::sessionStore()));
    }
    // Writes a text into the account's settings store (load again to see it).
    Q_INVOKABLE void storeSetting(const QString& name, const QString& text)
    {
        const std::optional<StoreSettingOperation> operation =
            SettingKey::create(name).withValue(SettingValue::string(text));
        if (operation)
            test::LocalAccounts::itemsOf(SettingsStorageCalls::write(test::sessionStore(), {*operation}));
    }
    // The TURN list the call routing page shows (none for an empty list).
    Q_INVOKABLE void setTurnList(const QStringList& list)
    {
        CoreService::instance().preferences().setTurnListValue(list.isEmpty() ? std::nullopt
                                                                               : std::optional<QStringList>(list));
    }
    // Writes the bill of materials the licence page reads.
    Q_INVOKABLE void writeSbom(const QString& json)
    {
        const QString folder = qEnvironmentVariable("MERVANTA_ASSETS_DIR") + QStringLiteral("/json");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/sbom.json"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(json.toUtf8());
    }
    // Back to the preferences of a start without an account.
    Q_INVOKABLE void resetPreferences() { CoreService::instance().preferences().resetForTest(); }
    // The update pages made from now on ask a version document that answers
    // with `status` and `document`, and start a fake updater.
    Q_INVOKABLE void answerUpdateCheck(int status, const QString& document)
    {
        m_updaterFolder = std::make_unique<QTemporaryDir>();
        QFile ini(m_updaterFolder->filePath(QStringLiteral("updater.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("URL=https://updates.mervanta.example/version.ini\n");
        auto fetcher = std::make_shared<FakeVersionDocumentFetcher>();
        fetcher->answer(status, document.toUtf8());
        UpdatePageState::setUpdaterForTest(std::make_shared<UpdateService>(UpdateService::Environment{
            m_updaterFolder->path(), CoreService::instance().appVersionBuild(), [] { return false; }, fetcher,
            std::make_shared<FakeUpdaterLauncher>(), nullptr, false}));
    }
    // The platform's updater again.
    Q_INVOKABLE void resetUpdater()
    {
        UpdatePageState::setUpdaterForTest(nullptr);
        m_updaterFolder.reset();
    }
    Q_INVOKABLE void setHostActive(bool active)
    {
        const MethodChannel channel(QString::fromLatin1(RootViewState::activationChannel), m_context.messenger(),
                                    ChannelMessenger::Side::Host);
        channel.invokeMethod(QStringLiteral("active"), active);
    }
    Q_INVOKABLE QString uid() const { return test::kUidA; }
    // Opens a page whose route wants a map of texts, as the onboarding
    // states do (a JavaScript object reaches AppRouter::push as a QJSValue).
    Q_INVOKABLE void pushWithTexts(const QString& location, const QVariantMap& texts)
    {
        m_context.router()->push(location, QVariant(texts));
    }
    // The English word list the spell checkers use; none for an empty list.
    Q_INVOKABLE void setEnglishWords(const QStringList& words)
    {
        SpellCheckWordList::instance().unregisterEnglish();
        if (!words.isEmpty())
            SpellCheckWordList::instance().registerEnglishWords(words);
    }
    // The keyboard panel's editing engine.
    Q_INVOKABLE void resetKeyboard(const QStringList& allowed)
    {
        keyboard.content.clear();
        keyboard.caret = 0;
        keyboard.selected.reset();
        keyboard.allowed = allowed;
        emit keyboard.changed();
    }
    Q_INVOKABLE QString keyboardText() const { return keyboard.content; }
    // The page URL of every route that has a screen, each once.
    Q_INVOKABLE QStringList routePages() const
    {
        QStringList pages;
        for (const RouteDefinition& route : AppRoutes::table()) {
            const QString url = QStringLiteral("qrc:/Mervanta/") + route.page;
            if (route.hasScreen && !pages.contains(url))
                pages << url;
        }
        return pages;
    }
    // One route for each page URL of routePages(), opened as the
    // application opens it: its path parameters filled with a test uid and
    // the extra it asks for. Answers {definition, location, page} per URL.
    Q_INVOKABLE QVariantList routeCases() const
    {
        QVariantList cases;
        QStringList seen;
        const QList<RouteDefinition>& table = AppRoutes::table();
        for (qsizetype i = 0; i < table.size(); ++i) {
            const RouteDefinition& route = table[i];
            const QString url = QStringLiteral("qrc:/Mervanta/") + route.page;
            if (!route.hasScreen || seen.contains(url) || !routeExtraKnown(route))
                continue;
            seen << url;
            cases << QVariantMap{{QStringLiteral("definition"), int(i)},
                                 {QStringLiteral("location"), routeLocation(route)},
                                 {QStringLiteral("page"), url}};
        }
        return cases;
    }
    // Opens the route of `definition` from the splash screen and answers the
    // page the router built for it (on the root navigator or on the branch
    // the shell shows).
    Q_INVOKABLE mervanta::RoutePage* openRoute(int definition)
    {
        const RouteDefinition& route = AppRoutes::table()[definition];
        AppRouter* router = m_context.router();
        router->go(QString::fromLatin1(AppRouter::initialLocation));
        router->push(routeLocation(route), routeExtra(route));
        RoutePage* top = router->rootNavigator()->topPage();
        if (top != nullptr && top->kind() == RoutePage::Kind::shell)
            top = router->branchNavigator(router->currentBranch())->topPage();
        return top;
    }
    // What a screen reader finds in the window that shows `item`: the number
    // of controls, those without a name and the taps that reach no control.
    Q_INVOKABLE QVariantMap accessibleControls(QQuickItem* item) const
    {
        const test::AccessibleControls found = test::inspectAccessibleControls(item ? item->window() : nullptr);
        return {{QStringLiteral("controls"), found.controls},
                {QStringLiteral("unnamed"), found.unnamed},
                {QStringLiteral("bareTapAreas"), found.bareTapAreas}};
    }

    test::FakePanelSource keyboard;

private:
    static QString routeLocation(const RouteDefinition& route)
    {
        QStringList segments = route.pattern.split(QLatin1Char('/'));
        for (QString& segment : segments) {
            if (segment.startsWith(QLatin1Char(':')))
                segment = test::kUidA;
        }
        return segments.join(QLatin1Char('/'));
    }
    // The extras these pages are opened with; routes asking for another
    // kind of value have no page of their own here.
    static bool routeExtraKnown(const RouteDefinition& route)
    {
        return route.extra != RouteDefinition::Extra::requiredValue
            || route.extraType == QLatin1String("PinLockSetupExtra")
            || route.extraType == QLatin1String("SelectParticipantsExtra")
            || route.extraType == QLatin1String("MediaViewerExtra")
            || route.extraType == QLatin1String("ConfirmMediaExtra");
    }
    QVariant routeExtra(const RouteDefinition& route)
    {
        if (route.extra == RouteDefinition::Extra::requiredMap) {
            const QVariantMap texts{{QStringLiteral("firstName"), QStringLiteral("Ann")},
                                    {QStringLiteral("lastName"), QStringLiteral("Lee")},
                                    {QStringLiteral("api"), QStringLiteral("https://api.mervanta.example")},
                                    {QStringLiteral("inviteCode"), QString()},
                                    {QStringLiteral("email"), QStringLiteral("ann@mervanta.example")},
                                    {QStringLiteral("username"), QStringLiteral("ann")}};
            QVariantMap extra;
            for (const QString& key : route.requiredKeys)
                extra.insert(key, texts.value(key, QString()));
            return extra;
        }
        if (route.extra != RouteDefinition::Extra::requiredValue)
            return {};
        if (route.extraType == QLatin1String("PinLockSetupExtra"))
            return QVariant::fromValue(PinLockSetupExtra{});
        if (route.extraType == QLatin1String("MediaViewerExtra")
            || route.extraType == QLatin1String("ConfirmMediaExtra")) {
            // A small picture; the other viewers show it as a file they
            // cannot read.
            QImage picture(8, 6, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            if (route.extraType == QLatin1String("ConfirmMediaExtra")) {
                // A captured picture on disk; the video page shows it as a
                // file it cannot play.
                static QTemporaryDir captures;
                const QString path = captures.filePath(QStringLiteral("capture.png"));
                QFile file(path);
                if (file.open(QIODevice::WriteOnly))
                    file.write(bytes);
                return QVariant::fromValue(ConfirmMediaExtra{path, std::nullopt});
            }
            return QVariant::fromValue(MediaViewerExtra{bytes, QStringLiteral("picture.png"), {}, {}});
        }
        auto* picker = new SelectParticipantsExtra(this);
        picker->setParticipants(new ParticipantList(picker));
        return QVariant::fromValue<QObject*>(picker);
    }

    EngineContext& m_context;
    std::unique_ptr<QTemporaryDir> m_updaterFolder;
};

// Identifiers are the tests' own.
class RootViewTestSetup : public test::ViewTestSetup {
    Q_OBJECT

public:
    RootViewTestSetup() : ViewTestSetup(Uids::tests)
    {
        qInstallMessageHandler(test::failOnWarnings);
        // The licence page reads its bill of materials from here.
        static QTemporaryDir assets;
        qputenv("MERVANTA_ASSETS_DIR", QFile::encodeName(assets.path()));
        QDir().mkpath(assets.filePath(QStringLiteral("json")));
        QFile sbom(assets.filePath(QStringLiteral("json/sbom.json")));
        if (sbom.open(QIODevice::WriteOnly))
            sbom.write(R"({"packages": [{"name": "libzip4", "version": "1.7.3-1"}, )"
                       R"({"name": "libsodium23", "version": "1.0.18-1"}, {"name": "libqt6core6", "version": "6.4.2"}]})");
    }

protected:
    void prepareCore() override
    {
        CoreService::instance().setCoreAccess({[] { return AppState::preSignin; }, [] { return false; }});
    }
    void addHosts(QQmlEngine& engine, EngineContext& context) override
    {
        static_cast<RootViewState*>(context.appState())->start();
        auto* host = new TestHost(context);
        host->setParent(&engine);
        expose(engine, "testHost", host);
        SecureKeyboardState::setDefaultSource(&host->keyboard);
        QObject::connect(host, &QObject::destroyed, [] { SecureKeyboardState::setDefaultSource(nullptr); });
        // The PIN lock pages keep their secrets in memory here.
        auto* pinBackend = new test::MemoryPinLockBackend;
        pinBackend->setParent(&engine);
        ServicePinLockBackend::setCurrentForTest(pinBackend);
        QObject::connect(pinBackend, &QObject::destroyed, [] { ServicePinLockBackend::setCurrentForTest(nullptr); });
        expose(engine, "pinBackend", pinBackend);
        // The permission pages ask a permission service that the tests set.
        auto* permissions = new FakeDevicePermissions(&engine);
        DevicePermissions::setCurrentForTest(permissions);
        QObject::connect(permissions, &QObject::destroyed, [] { DevicePermissions::setCurrentForTest(nullptr); });
        expose(engine, "devicePermissions", permissions);
    }
};

MERVANTA_VIEW_TEST_SETUP(root_view, RootViewTestSetup)
#include "root_view_test_setup.moc"
