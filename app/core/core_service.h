#pragma once

#include "api/app/app_state.h"
#include "api/startup/app_configuration.h"
#include "api/startup/providers_registry.h"
#include "app/core/calling_service.h"
#include "app/core/theme_service.h"

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace mervanta {

// Version sent to the core library when the package information cannot be read.
inline constexpr const char* kFallbackAppVersion = "5.0.139";

// The configuration the core library asks for during start-up: built from the
// package's version and the build's settings (application id, default API
// host and its pinned certificate).
QCoro::Task<AppConfiguration> appCfg();

// The provider callback of the start-up handshake; this application registers
// no providers from here.
QCoro::Task<void> initProviders(ProvidersRegistry registry);

// The configuration appCfg() returns, for a given version text and pinned
// certificate (empty: no pinning).
AppConfiguration buildAppConfiguration(const QString& version, const QString& pinnedCertificate);

// The application-wide services and the observable values they share.
//
// Minimal for now: the start-up (`init`, `initServicesIfReady` telling
// whether an account is open), the preferences with their defaults, the
// calling service and the window's shared flags. Opening the session
// services, loading the preferences and the teardown come with the session.
class CoreService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool servicesReady READ servicesReady NOTIFY servicesReadyChanged)
    Q_PROPERTY(bool inBackground READ inBackground WRITE setInBackground NOTIFY inBackgroundChanged)
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY lockedChanged)
    Q_PROPERTY(bool obscured READ obscured WRITE setObscured NOTIFY obscuredChanged)

public:
    // How the service reaches the core library's account state; tests put
    // their own in place.
    struct CoreAccess {
        std::function<AppState()> state;
        std::function<bool()> hasSession;
    };

    static CoreService& instance();

    // Runs once per process (a second call skips the set-up), then awaits
    // initServicesIfReady. Failures are not caught.
    QCoro::Task<void> init();
    // Marks the services ready when the core library has an open account and
    // a session, else not ready. Reports no failure of its own.
    QCoro::Task<void> initServicesIfReady();

    // The core library's account state (App.state).
    AppState appState() const;

    ThemeService& themeService() { return m_theme; }
    CallingService& callingService() { return m_calling; }

    bool servicesReady() const { return m_servicesReady; }
    void setServicesReady(bool ready);
    bool inBackground() const { return m_inBackground; }
    void setInBackground(bool on);
    bool locked() const { return m_locked; }
    void setLocked(bool on);
    bool obscured() const { return m_obscured; }
    void setObscured(bool on);

    // The local time at which the main window last entered the background;
    // the epoch until the first time.
    const QDateTime& backgroundSince() const { return m_backgroundSince; }
    // The same moment on the clock that counts through suspend and that the
    // user cannot set; nothing until the first time. The lock time-out is
    // measured on it.
    std::optional<std::int64_t> backgroundSinceBoot() const { return m_backgroundSinceBoot; }
    void setBackgroundSince(const QDateTime& wallTime, std::int64_t bootMs);

    // The version that init read from the package information.
    const QString& appVersion() const { return m_appVersion; }

    void setCoreAccess(CoreAccess access) { m_access = std::move(access); }
    // Back to the state of a new process (tests only).
    void resetForTest();

signals:
    void servicesReadyChanged();
    void inBackgroundChanged();
    void lockedChanged();
    void obscuredChanged();

private:
    CoreService();

    CoreAccess m_access;
    ThemeService m_theme;
    CallingService m_calling;
    bool m_initialised = false;
    bool m_servicesReady = false;
    bool m_inBackground = false;
    bool m_locked = false;
    bool m_obscured = false;
    QDateTime m_backgroundSince;
    std::optional<std::int64_t> m_backgroundSinceBoot;
    QString m_appVersion;
};

} // namespace mervanta
