#pragma once

#include "app/core/app_language_preference.h"
#include "app/core/launch_at_startup_option.h"
#include "app/core/theme_mode.h"
#include "app/core/timeout_options.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace mervanta {

// The user's preferences as observable values. Until the session opens they
// hold their defaults.
//
// Minimal for now: the values, their defaults and change notifications that
// the start-up, the root view and the splash read. Loading from and storing
// into the session's settings store come with the session services.
class ThemeService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool pinSet READ pinSet NOTIFY pinChanged)
    Q_PROPERTY(bool minimizeToTray READ minimizeToTray WRITE setMinimizeToTray NOTIFY minimizeToTrayChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool crashReporting READ crashReporting WRITE setCrashReporting NOTIFY crashReportingChanged)

public:
    using QObject::QObject;

    // "settings.pinlock.value": the PIN's hash (see SecretHash), empty when
    // no PIN is set. The PIN's text is never kept.
    const QString& pin() const { return m_pin; }
    bool pinSet() const { return !m_pin.isEmpty(); }
    void setPin(const QString& pin);
    // Whether `candidate` is the PIN whose hash is held.
    QCoro::Task<bool> verifyPin(QString candidate) const;

    // "settings.pinlock.kill_code": its hash, empty when none is set.
    const QString& killCode() const { return m_killCode; }
    void setKillCode(const QString& killCode) { m_killCode = killCode; }
    // Whether `candidate` is the kill code whose hash is held.
    QCoro::Task<bool> verifyKillCode(QString candidate) const;

    // "settings.pinlock.incoming_calls_locked".
    bool requiredForCalls() const { return m_requiredForCalls; }
    void setRequiredForCalls(bool on) { m_requiredForCalls = on; }

    // "settings.pinlock.timeout".
    TimeoutOptions lockTimeout() const { return m_lockTimeout; }
    void setLockTimeout(TimeoutOptions timeout) { m_lockTimeout = timeout; }

    // "settings.ui.theme".
    ThemeMode themeMode() const { return m_themeMode; }
    void setThemeMode(ThemeMode mode);

    // "settings.ui.text_size": 1.0 by default.
    double textScale() const { return m_textScale; }
    void setTextScale(double scale);

    // Kept in the language file.
    AppLanguagePreference language() const { return m_language; }
    void setLanguage(AppLanguagePreference language);

    // "settings.desktop.minimize_to_system_tray".
    bool minimizeToTray() const { return m_minimizeToTray; }
    void setMinimizeToTray(bool on);

    // "settings.troubleshooting.crash_reporting".
    bool crashReporting() const { return m_crashReporting; }
    void setCrashReporting(bool on);

    // "settings.desktop.run_at_startup".
    LaunchAtStartupOption getLaunchAtStartup() const { return m_launchAtStartup; }
    void setLaunchAtStartup(LaunchAtStartupOption option) { m_launchAtStartup = option; }

    // "settings.auto_update.auto_check".
    bool getAutoUpdateAutoCheck() const { return m_autoUpdateAutoCheck; }
    void setAutoUpdateAutoCheck(bool on) { m_autoUpdateAutoCheck = on; }

    // "settings.auto_update.auto_check_on_boot".
    bool autoUpdateCheckOnBoot() const { return m_autoUpdateCheckOnBoot; }
    void setAutoUpdateCheckOnBoot(bool on) { m_autoUpdateCheckOnBoot = on; }

signals:
    void pinChanged();
    void themeModeChanged();
    void textScaleChanged();
    void languageChanged();
    void minimizeToTrayChanged();
    void crashReportingChanged();

private:
    QString m_pin;
    QString m_killCode;
    bool m_requiredForCalls = false;
    TimeoutOptions m_lockTimeout = TimeoutOptions::immediately;
    ThemeMode m_themeMode = ThemeMode::system;
    double m_textScale = 1.0;
    AppLanguagePreference m_language = AppLanguagePreference::system;
    bool m_minimizeToTray = false;
    bool m_crashReporting = false;
    LaunchAtStartupOption m_launchAtStartup = LaunchAtStartupOption::disabled;
    bool m_autoUpdateAutoCheck = false;
    bool m_autoUpdateCheckOnBoot = false;
};

} // namespace mervanta
