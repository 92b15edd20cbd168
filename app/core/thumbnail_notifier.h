#pragma once

#include "app/core/rgba_image_provider.h"

#include <QObject>
#include <QVariant>

#include <optional>

namespace mervanta {

// The observable thumbnail of one contact or group: a picture or nothing.
// Avatars listen to it; the session's thumbnail cache sets it.
class ThumbnailNotifier : public QObject {
    Q_OBJECT
    // The RgbaImageProvider, or an invalid value when there is no picture.
    Q_PROPERTY(QVariant image READ imageValue NOTIFY imageChanged)

public:
    using QObject::QObject;

    const std::optional<RgbaImageProvider>& image() const { return m_image; }
    // Notifies at every call: each new picture is a new provider.
    void setImage(std::optional<RgbaImageProvider> image);

signals:
    void imageChanged();

private:
    QVariant imageValue() const;

    std::optional<RgbaImageProvider> m_image;
};

} // namespace mervanta
