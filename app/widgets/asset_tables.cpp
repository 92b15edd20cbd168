/*
 * Gives QML name-based lookups that return URLs or icon names, each delegated to the utility that
 * holds the table.
 */
#include "app/widgets/asset_tables.h"

#include "app/utils/file_icons.h"
#include "app/utils/static_images.h"
#include "app/utils/svg_icons.h"
#include "app/utils/tinted_icon_source.h"

#include <QQmlEngine>

namespace mervanta {

AssetTables* AssetTables::create(QQmlEngine* engine, QJSEngine* /*scriptEngine*/)
{
    // The tinted source is added along with the singleton, so the image URLs that tinted() returns
    // can be resolved by this engine.
    if (engine != nullptr)
        TintedIconSource::install(*engine);
    return new AssetTables(nullptr);
}

QUrl AssetTables::tinted(const QUrl& icon, const QColor& color) const
{
    return TintedIconSource::url(icon, color);
}

QUrl AssetTables::icon(const QString& name) const
{
    return SvgIcons::get(name, 0).source();
}

QUrl AssetTables::image(const QString& name) const
{
    const QString path = StaticImages::get(name);
    // The lookup marks a missing picture with the text "null", not an empty string; without this
    // check that text would be turned into an asset URL.
    if (path == QLatin1String("null")) {
        return {};
    }
    return SvgIcons::assetUrl(path);
}

QString AssetTables::fileIcon(const QString& extension) const
{
    return fileIconName(extension);
}

} // namespace mervanta

#include "moc_asset_tables.cpp"
