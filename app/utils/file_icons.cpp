/*
 * Finds the icon for a file extension in a hash that is filled once from a table of icon groups.
 */
#include "app/utils/file_icons.h"

#include <QHash>
#include <QStringList>

namespace mervanta {

QString fileIconName(const QString& extension)
{
    // Built on the first call and shared afterwards. The table lists extensions per icon for easy
    // editing; the loops turn it round, so "docx" leads straight to "icon_doc".
    static const QHash<QString, QString> byExtension = [] {
        const QList<QPair<QString, QStringList>> groups = {
            {QStringLiteral("icon_compressed"), {"zip", "rar", "tar", "7z"}},
            {QStringLiteral("icon_doc"), {"doc", "docx", "odt"}},
            {QStringLiteral("icon_xls"), {"xls", "xlsx", "csv"}},
            {QStringLiteral("icon_ppt"), {"ppt", "pptx"}},
            {QStringLiteral("icon_pdf"), {"pdf"}},
            {QStringLiteral("icon_sound"), {"mp3", "m4a", "wav", "flac", "ogg"}},
            {QStringLiteral("icon_media"),
             {"png", "jpg", "jpeg", "gif", "bmp", "tiff", "tif", "webp", "svg", "heic", "ico", "mp4", "mkv", "mov",
              "avi", "wmv", "flv", "webm", "mpeg", "mpg", "3gp", "m4v"}},
        };
        QHash<QString, QString> map;
        for (const auto& [icon, extensions] : groups) {
            for (const QString& ext : extensions) {
                // A later insert replaces an earlier one, so an extension listed in two groups
                // would get the icon of the later group.
                map.insert(ext, icon);
            }
        }
        return map;
    }();
    return byExtension.value(extension, QStringLiteral("icon_file"));
}

SvgIcons::Icon getIcon(const QString& extension)
{
    return SvgIcons::get(fileIconName(extension), 25);
}

} // namespace mervanta
