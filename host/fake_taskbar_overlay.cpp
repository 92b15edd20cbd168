#include "host/fake_taskbar_overlay.h"

QImage FakeTaskbarOverlay::makeIcon(const QByteArray& rgba, int width, int height) const
{
    if (failIcons)
        return {};
    return TaskbarOverlay::makeIcon(rgba, width, height);
}

void FakeTaskbarOverlay::apply(const QImage& icon, const QString& description)
{
    shown.append({icon, description});
}
