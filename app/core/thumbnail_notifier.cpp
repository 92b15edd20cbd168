/*
 * Holds an optional picture and signals when it is set, staying silent when an empty value
 * replaces an empty one.
 */
#include "app/core/thumbnail_notifier.h"

namespace mervanta {

void ThumbnailNotifier::setImage(std::optional<RgbaImageProvider> image)
{
    if (!image && !m_image)
        return;
    m_image = std::move(image);
    emit imageChanged();
}

QVariant ThumbnailNotifier::imageValue() const
{
    return m_image ? QVariant::fromValue(*m_image) : QVariant();
}

} // namespace mervanta

#include "moc_thumbnail_notifier.cpp"
