#pragma once

// A multi-window facility in memory: windows are made by a counter (or
// refused while `failCreation` is set, or held back while `holdCreation`
// is set until release()), listed until closed, and each channel name has
// two ends: the application's (what the code under test gets) and the
// window's, which the test drives. Requests to an end without a handler
// fail, as across engines.

#include "app/platform/multi_window_facility.h"
#include "api/async/completer.h"
#include "app/platform/platform_error.h"

#include <QHash>
#include <QList>

#include <memory>
#include <utility>

namespace mervanta::test {

class FakeMultiWindow final : public MultiWindowFacility {
public:
    // One end of a channel; `peer` is the other end.
    class End final : public WindowChannel {
    public:
        explicit End(QString name) : m_name(std::move(name)) {}
        QString name() const override { return m_name; }
        void setHandler(Handler handler) override { m_handler = std::move(handler); }
        bool hasHandler() const { return bool(m_handler); }
        QCoro::Task<QVariant> invoke(QString method, QVariant argument) override
        {
            sent.append({method, argument});
            const std::shared_ptr<End> other = peer.lock();
            if (!other || !other->m_handler)
                throw PlatformError(QStringLiteral("Nobody handles %1 on %2").arg(method, m_name));
            // A copy: the handler may replace itself while it runs.
            const Handler handler = other->m_handler;
            co_return co_await handler(method, argument);
        }

        std::weak_ptr<End> peer;
        // What this end sent, in order.
        QList<std::pair<QString, QVariant>> sent;

    private:
        QString m_name;
        Handler m_handler;
    };

    struct Window {
        QString id;
        QString argument;
        bool hidden = false;
    };

    bool failCreation = false;
    bool holdCreation = false;
    QList<Window> created;
    QStringList open;
    int listings = 0;

    QCoro::Task<QString> createWindow(QString argument, bool hidden) override
    {
        if (holdCreation) {
            auto gate = Completer<bool>::create();
            m_held.append(gate);
            co_await gate->wait();
        }
        if (failCreation)
            throw PlatformError(QStringLiteral("no window for you"));
        const QString id = QString::number(created.size() + 1);
        created.append({id, argument, hidden});
        open.append(id);
        emit windowsChanged();
        co_return id;
    }

    // Lets the held creations go on.
    void release()
    {
        holdCreation = false;
        for (const auto& gate : std::exchange(m_held, {}))
            gate->complete(true);
    }

    QCoro::Task<QStringList> windowIds() override
    {
        ++listings;
        // A copy: g++ 12 moves from a member named in co_return.
        const QStringList ids = open;
        co_return ids;
    }

    std::shared_ptr<WindowChannel> channel(const QString& name) override { return pair(name).first; }
    std::shared_ptr<WindowChannel> windowChannel(const QString& name) override { return pair(name).second; }

    // The window's end of the channel `name`.
    std::shared_ptr<End> windowEnd(const QString& name) { return pair(name).second; }
    std::shared_ptr<End> appEnd(const QString& name) { return pair(name).first; }

    // The user closed the window.
    void closeWindow(const QString& id)
    {
        open.removeAll(id);
        emit windowsChanged();
    }

private:
    std::pair<std::shared_ptr<End>, std::shared_ptr<End>>& pair(const QString& name)
    {
        auto found = m_channels.find(name);
        if (found == m_channels.end()) {
            auto app = std::make_shared<End>(name);
            auto window = std::make_shared<End>(name);
            app->peer = window;
            window->peer = app;
            found = m_channels.insert(name, {app, window});
        }
        return *found;
    }

    QHash<QString, std::pair<std::shared_ptr<End>, std::shared_ptr<End>>> m_channels;
    QList<std::shared_ptr<Completer<bool>>> m_held;
};

} // namespace mervanta::test
