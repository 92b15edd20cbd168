#include "app/theme/current_theme.h"

#include "app/theme/app_themes.h"

#include <QQmlEngine>

namespace mervanta {

CurrentTheme::CurrentTheme(AppThemes* themes, QObject* parent)
    : QObject(parent)
    , m_themes(themes)
{
    // Also emitted when both themes were rebuilt at a new text size.
    connect(themes, &AppThemes::currentChanged, this, &CurrentTheme::changed);
}

CurrentTheme* CurrentTheme::create(QQmlEngine* engine, QJSEngine*)
{
    // The same themes the views' AppThemes are (the root view sets their
    // text size there).
    auto* themes = engine->singletonInstance<AppThemes*>(qmlTypeId("Mervanta", 1, 0, "AppThemes"));
    Q_ASSERT(themes);
    return new CurrentTheme(themes, engine);
}

AppTheme CurrentTheme::theme() const
{
    return m_themes ? m_themes->current() : AppTheme{};
}

TextStyle CurrentTheme::style(const QString& name) const
{
    // Both themes carry the same table; a name the table lacks is a
    // programming error the text-style tests catch.
    return theme().textStyles.getStyle(name).value_or(TextStyle{});
}

} // namespace mervanta

#include "moc_current_theme.cpp"
