#pragma once

// A pop-out compose window's engine: MailComposeWindow::run is its start
// (the entry point hands it the start JSON), and an instance is the
// window's client of its host channel "mail_compose_window" (show, focus,
// title, close; told of resizing, maximising and focus).

#include "app/core/method_channel.h"

#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>

namespace mervanta {

class EngineContext;

class MailComposeWindow {
public:
    static constexpr const char* channelName = "mail_compose_window";
    static constexpr int defaultWidth = 1024;
    static constexpr int defaultHeight = 800;
    static constexpr int minimumWidth = 560;
    static constexpr int minimumHeight = 480;

    explicit MailComposeWindow(ChannelMessenger& messenger);

    // Starts the window for `argument`: for the type "mail_compose", a
    // hidden warm-up view first, then the proxy connects over the channel
    // the argument names, and the window shows the composer and itself;
    // any other type, or a null answer to "ready", shows nothing (the
    // latter closes the window).
    static QCoro::Task<void> run(EngineContext& context, QString argument);

    // The "show" request for a snapshot: the stored size or the default,
    // at least the minimum, maximised as stored.
    static QVariantMap revealRequest(const QVariantMap& snapshot);

    void reveal(const QVariantMap& request) const;
    // Routes the host's events: "resized" to `size`, "maximized" to
    // `maximized`, "focused" to `focused`; others are ignored.
    void watchSize(std::function<void(QSizeF)> size, std::function<void(bool)> maximized,
                   std::function<void(bool)> focused) const;
    void focus() const;
    void setTitle(const QString& title) const;
    void close() const;

private:
    void request(const QString& method, const QVariant& argument = {}) const;

    MethodChannel m_channel;
};

} // namespace mervanta
