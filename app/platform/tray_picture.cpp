#include "app/platform/tray_picture.h"

namespace mervanta {

TrayPicture& TrayPicture::instance()
{
    // Lives as long as the process, like the icon that shows it.
    static auto* picture = new TrayPicture;
    return *picture;
}

void TrayPicture::setPicture(const QIcon& picture)
{
    m_picture = picture;
    emit pictureChanged();
}

} // namespace mervanta

#include "moc_tray_picture.cpp"
