/*
 * Answers QML's asset lookups by passing each name to the icon, picture or file-type table and
 * turning paths into URLs.
 */
#include "asset_tables.h"

#include "app/utils/file_icons.h"
#include "app/utils/static_images.h"
#include "app/utils/svg_icons.h"

namespace mervanta {

QUrl AssetTables::icon(const QString& name) const
{
    return SvgIcons::get(name, 0).source();
}

QUrl AssetTables::image(const QString& name) const
{
    const QString path = StaticImages::get(name);
    // The table's "null" is text, not a null string.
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
