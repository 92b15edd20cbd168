#include "app/core/theme_service.h"

#include "app/core/secret_hash.h"

namespace mervanta {

void ThemeService::setPin(const QString& pin)
{
    if (pin == m_pin)
        return;
    m_pin = pin;
    emit pinChanged();
}

QCoro::Task<bool> ThemeService::verifyPin(QString candidate) const
{
    const QString stored = m_pin;
    const bool ok = co_await SecretHash::verify(stored, candidate);
    co_return ok;
}

QCoro::Task<bool> ThemeService::verifyKillCode(QString candidate) const
{
    const QString stored = m_killCode;
    const bool ok = co_await SecretHash::verify(stored, candidate);
    co_return ok;
}

void ThemeService::setThemeMode(ThemeMode mode)
{
    if (mode == m_themeMode)
        return;
    m_themeMode = mode;
    emit themeModeChanged();
}

void ThemeService::setTextScale(double scale)
{
    if (scale == m_textScale)
        return;
    m_textScale = scale;
    emit textScaleChanged();
}

void ThemeService::setLanguage(AppLanguagePreference language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit languageChanged();
}

void ThemeService::setMinimizeToTray(bool on)
{
    if (on == m_minimizeToTray)
        return;
    m_minimizeToTray = on;
    emit minimizeToTrayChanged();
}

void ThemeService::setCrashReporting(bool on)
{
    if (on == m_crashReporting)
        return;
    m_crashReporting = on;
    emit crashReportingChanged();
}

} // namespace mervanta
