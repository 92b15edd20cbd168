#pragma once

#include <QIcon>
#include <QObject>

namespace mervanta {

// The picture of the application's tray icon, one in the process: the
// host draws the unread badge into it, the native plug-in's tray icon
// shows it. A null picture stands for the window icon. Platform thread.
class TrayPicture : public QObject {
    Q_OBJECT

public:
    static TrayPicture& instance();

    const QIcon& picture() const { return m_picture; }
    void setPicture(const QIcon& picture);

signals:
    void pictureChanged();

private:
    using QObject::QObject;

    QIcon m_picture;
};

} // namespace mervanta
