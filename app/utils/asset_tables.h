#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The asset tables for views: icon names to their vector images, picture
// names to their images, file extensions to their icon names.
class AssetTables : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Assets)
    QML_SINGLETON

public:
    using QObject::QObject;

    // The resource URL of the icon `name`; empty for an unknown name.
    Q_INVOKABLE QUrl icon(const QString& name) const;
    // The resource URL of the picture `name`; empty for an unknown name.
    Q_INVOKABLE QUrl image(const QString& name) const;
    // The icon name of a file type by its extension.
    Q_INVOKABLE QString fileIcon(const QString& extension) const;
};

} // namespace mervanta
