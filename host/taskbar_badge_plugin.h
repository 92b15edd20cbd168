#pragma once

#include "app/core/method_channel.h"

#include <QImage>
#include <QString>
#include <QVariant>

class TaskbarOverlay;

// The host's end of the unread badge channel: "set" replaces the overlay of
// the main window's taskbar button with a picture sent as RGBA pixels and its
// description, "clear" removes it. Answers with an error ("bad_args",
// "icon_failed") leave the overlay that was shown before; any other method is
// not implemented here. Lives as long as the main window's engine.
class TaskbarBadgePlugin {
public:
    TaskbarBadgePlugin(mervanta::ChannelMessenger& messenger, TaskbarOverlay& overlay);
    ~TaskbarBadgePlugin();

    TaskbarBadgePlugin(const TaskbarBadgePlugin&) = delete;
    TaskbarBadgePlugin& operator=(const TaskbarBadgePlugin&) = delete;

    // The overlay shown now (a null icon when there is none).
    const QImage& icon() const { return m_icon; }
    const QString& description() const { return m_description; }

private:
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);
    QVariant answer(const QString& method, const QVariant& arguments);
    void set(const QVariant& arguments);
    void clear();

    mervanta::MethodChannel m_channel;
    TaskbarOverlay& m_overlay;
    QImage m_icon;
    QString m_description;
};
