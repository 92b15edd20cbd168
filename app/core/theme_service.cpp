#include "app/core/theme_service.h"

namespace mervanta {

void ThemeService::setPin(const QString& pin)
{
    if (pin == m_pin)
        return;
    m_pin = pin;
    emit pinChanged();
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
