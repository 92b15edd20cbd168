#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace mervanta {

// The asset tables for views: icon names to their vector images, picture
// names to their images, file extensions to their icon names.
class AssetTables : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Assets)
    QML_SINGLETON

public:
    explicit AssetTables(QObject* parent) : QObject(parent) {}

    // The engine's instance (QML makes it with this, not with a default
    // constructor); it also gives the engine the tinted icons' source.
    static AssetTables* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // The resource URL of the icon `name`; empty for an unknown name.
    Q_INVOKABLE QUrl icon(const QString& name) const;
    // The icon at the resource URL `icon` tinted with `color` (see
    // TintedIconSource); empty when `icon` is empty.
    Q_INVOKABLE QUrl tinted(const QUrl& icon, const QColor& color) const;
    // The resource URL of the picture `name`; empty for an unknown name.
    Q_INVOKABLE QUrl image(const QString& name) const;
    // The icon name of a file type by its extension.
    Q_INVOKABLE QString fileIcon(const QString& extension) const;
};

} // namespace mervanta
