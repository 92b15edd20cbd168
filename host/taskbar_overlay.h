#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The small picture over the program's taskbar button (the unread badge) as
// this desktop shows it. The badge channel's plug-in decides what is shown;
// an implementation only makes the icon and shows it.
class TaskbarOverlay {
public:
    virtual ~TaskbarOverlay();

    // The overlay icon made of `width` × `height` straight (not
    // premultiplied) RGBA pixels, rows from the top; a null image when it
    // cannot be made. The pixels are copied.
    virtual QImage makeIcon(const QByteArray& rgba, int width, int height) const;

    // Shows `icon` with `description` as the overlay; a null icon removes
    // the overlay. What the desktop does not take is not reported.
    virtual void apply(const QImage& icon, const QString& description) = 0;
};
