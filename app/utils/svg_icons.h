#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace mervanta {

// The fixed table from an icon name to its vector asset, and the icon views
// built from it. Assets are compiled into the application's resources under
// their table path.
class SvgIcons {
public:
    // One icon as a view draws it: the asset scaled to fit a box of width ×
    // height keeping its aspect ratio, centred and clipped, tinted when a
    // colour is given. An unknown name has an empty path and draws nothing.
    struct Icon {
        QString name;
        QString path;
        double width = 20;
        double height = 0;
        std::optional<QColor> colorFilter;

        // The resource URL of the asset; empty for an empty path.
        QUrl source() const;
    };

    // The icon `name` in a box of the given height and width.
    static Icon get(const QString& name, double height, double width = 20,
                    std::optional<QColor> colorFilter = std::nullopt);

    // The asset path of `name` ("assets/icons/chat.svg"), empty when unknown.
    static QString path(const QString& name);

    // The whole table, in its fixed order.
    static const QList<QPair<QString, QString>>& table();

    // Resource URL of an asset path of the table.
    static QUrl assetUrl(const QString& path);
};

} // namespace mervanta
