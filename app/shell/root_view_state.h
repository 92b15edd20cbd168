#pragma once

#include "app/core/clock.h"
#include "app/core/method_channel.h"
#include "app/platform/notification_service.h"
#include "app/widgets/root_view_facts.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "app/l10n/app_locale.h"

namespace mervanta {

class EngineContext;

// The root view's state, alive as long as the main window's engine. It
// follows the window's activation (blur while away, PIN lock on return after
// the time-out), pushes the call screen when a call starts, answers the
// notifications and activation channels, configures the tray, keeps the
// close button in step with minimise-to-tray and installs the error hooks.
// QML binds to the theme, language, direction and blur values it exposes.
// (The base is named with its namespace: the QML type registration looks it
// up by that name in the base module's description.)
class RootViewState : public mervanta::RootViewFacts {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the entry point")

public:
    static constexpr const char* activationChannel = "com.mervanta.tarnwick/app_activation";
    static constexpr const char* windowTitle = "Mervanta";

    explicit RootViewState(EngineContext& context, QObject* parent = nullptr);
    ~RootViewState() override;

    // The start steps, in order, when the root view is first inserted.
    void start();
    // Once the first frame is on screen: the call screen when a call is
    // already running.
    Q_INVOKABLE void afterFirstFrame();
    bool firstFrameSeen() const { return m_firstFrameSeen; }
    // The error hooks: crash reporting is used when it runs and the user
    // allows it; installed again when either changes.
    void installErrorHooks();

    bool dark() const override;
    bool rightToLeft() const override;
    QString localeName() const override;
    double textScale() const override;
    bool blurShown() const override { return m_blurShown; }
    bool appActive() const;

    // The host reports the application as a whole active or not.
    void setHostActive(bool active);
    // A lifecycle change of the application ("resumed", "inactive", "hidden",
    // "paused", "detached").
    void lifecycleChanged(const QString& state);
    // The notifications channel's "navigateToConversation".
    void navigateToConversation(const QString& id);

    // The locale of the interface: the preference's, or the system's resolved
    // against the supported locales.
    AppLocale resolvedLocale() const;
    static AppLocale resolveSupportedLocale(const std::optional<AppLocale>& wanted, const QList<AppLocale>& supported);
    // Right to left for the canonical language codes ar, he, fa, ur.
    static bool isRightToLeft(const QString& languageCode);

    // The error hooks' two events.
    void reportToolkitError(const QString& error, const std::optional<QString>& stack);
    void reportUncaughtError(const QString& error, const QString& stack);

private:
    enum class ResumeForm { resume, call };

    QCoro::Task<QVariant> handleNotifications(QString method, QVariant arguments);
    QCoro::Task<QVariant> handleActivation(QString method, QVariant arguments);
    QCoro::Task<void> configureTray();
    void activate();
    void deactivate();
    void enterBackground(const QDateTime& wallTime, std::int64_t bootMs);
    void showBlur();
    void hideBlur();
    void resumeRule(ResumeForm form);
    void inCallStep();
    void onWindowClose();
    void applyLocale();
    void runPendingNavigation();
    // Tells the plug-in whether the application is locked: a PIN is set and
    // the lock page is up, or the lock time-out has run out in the
    // background.
    void updateLockedForNotifications();

    EngineContext& m_context;
    MethodChannel m_notifications;
    NotificationService* m_windowsNotifications;
    MethodChannel m_activation;
    bool m_hostActive = true;
    bool m_inBackground = false;
    std::optional<Clock::TimerId> m_backgroundTimer;
    // The lock time-out running in the background, and whether it ran out.
    std::optional<Clock::TimerId> m_lockDueTimer;
    bool m_lockDue = false;
    bool m_blurShown = false;
    bool m_firstFrameSeen = false;
    bool m_reportToCrashReporting = false;
    std::optional<QString> m_pendingConversation;
    QObject m_timerContext;
};

} // namespace mervanta
