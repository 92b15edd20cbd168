#pragma once

#include "app/theme/app_theme.h"
#include "app/theme/system_ui_style.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace mervanta {

class ThemeService;

// The light and the dark theme, built with the text styles of the current
// text-size factor. QML reads them (and looks text styles up by name)
// through the singleton, which rebuilds both whenever the factor changes.
class AppThemes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(mervanta::AppTheme lightTheme READ light NOTIFY themesChanged)
    Q_PROPERTY(mervanta::AppTheme darkTheme READ dark NOTIFY themesChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY themesChanged)

public:
    // No default constructor: Qt 6.4 would build the QML singleton with it and
    // never call create(), and the themes would start at the factor 1.0
    // whatever size the user chose.
    AppThemes(double textScale, QObject* parent);

    static AppTheme lightTheme(double textScale);
    static AppTheme darkTheme(double textScale);
    static SystemUiStyle appSystemUiStyle(bool dark);

    AppTheme light() const { return m_light; }
    AppTheme dark() const { return m_dark; }
    double textScale() const { return m_scale; }
    // The root view animates the factor; each step rebuilds the tables.
    void setTextScale(double scale);

    // The style of that name for the current factor, or undefined.
    Q_INVOKABLE QVariant getStyle(const QString& name) const;

    static AppThemes* create(QQmlEngine* engine, QJSEngine*);

signals:
    void themesChanged();

private:
    double m_scale = 1.0;
    AppTheme m_light;
    AppTheme m_dark;
};

} // namespace mervanta
