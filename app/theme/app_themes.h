#pragma once

#include "app/theme/app_theme.h"
#include "app/theme/system_ui_style.h"

#include <QObject>
#include <QVariant>

namespace mervanta {

// The light and the dark theme, built with the text styles of the current
// text-size factor, and the one of them that applies now. QML reads them
// (and looks text styles up by name) through the singleton AppThemes, which
// the shell gives each engine (base_registration.h); it rebuilds both
// whenever the factor changes.
class AppThemes : public QObject {
    Q_OBJECT
    Q_PROPERTY(mervanta::AppTheme lightTheme READ light NOTIFY themesChanged)
    Q_PROPERTY(mervanta::AppTheme darkTheme READ dark NOTIFY themesChanged)
    // The theme the views use: the dark one while setDark(true) holds.
    Q_PROPERTY(mervanta::AppTheme current READ current NOTIFY currentChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY themesChanged)

public:
    AppThemes(double textScale, QObject* parent);

    static AppTheme lightTheme(double textScale);
    static AppTheme darkTheme(double textScale);
    static SystemUiStyle appSystemUiStyle(bool dark);

    AppTheme light() const { return m_light; }
    AppTheme dark() const { return m_dark; }
    AppTheme current() const { return m_isDark ? m_dark : m_light; }
    bool isDark() const { return m_isDark; }
    // Which theme applies (the shell follows the root view's state); the
    // light one until it is set.
    void setDark(bool dark);
    double textScale() const { return m_scale; }
    // The root view animates the factor; each step rebuilds the tables.
    void setTextScale(double scale);

    // The style of that name for the current factor, or undefined.
    Q_INVOKABLE QVariant getStyle(const QString& name) const;

signals:
    void themesChanged();
    // The current theme changed: the other one applies, or both were rebuilt.
    void currentChanged();

private:
    double m_scale = 1.0;
    bool m_isDark = false;
    AppTheme m_light;
    AppTheme m_dark;
};

} // namespace mervanta
