/*
 * Asks the desktop's screen saver over D-Bus to stay away, without blocking on its reply. acquire
 * hands out a token at once and sends the request; the event loop later delivers the reply, which
 * files the cookie under that token, and release uses the token to find the cookie and give it
 * back. Both sides meet in the map of pending tokens: whether a token is still there tells a late
 * reply if its holder has let go.
 */
#include "app/platform/display_wake_lock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <map>

namespace mervanta {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// org.freedesktop.ScreenSaver Inhibit / UnInhibit on the session bus. The
// cookie arrives later; a release before it arrived uninhibits once it does.
class ScreenSaverWakeLock : public DisplayWakeLock {
public:
    Token acquire(const QString& reason) override
    {
        const Token token = ++m_next;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Without a session bus the token is still unique but gets no entry, so its release finds
        // nothing to do.
        if (!bus.isConnected())
            return token;
        // Entered before the call goes out, so the reply can tell a token still held (present, no
        // cookie) from a released one (absent). For token 1 released early, the map is empty when
        // cookie 7 arrives, and 7 is uninhibited at once.
        m_pending[token] = std::nullopt;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
        call << QCoreApplication::applicationName() << reason;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [this, token](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<uint> reply = *w;
            const auto found = m_pending.find(token);
            if (found == m_pending.end()) {
                // Released before the answer came.
                if (!reply.isError())
                    unInhibit(reply.value());
                return;
            }
            // A refused request leaves nothing to undo; with the entry gone, the later release
            // does nothing.
            if (reply.isError())
                m_pending.erase(found);
            else
                found->second = reply.value();
        });
        return token;
    }

    void release(Token token) override
    {
        const auto found = m_pending.find(token);
        if (found == m_pending.end())
            return;
        if (found->second)
            unInhibit(*found->second);
        m_pending.erase(found);
    }

private:
    static void unInhibit(uint cookie)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
        call << cookie;
        QDBusConnection::sessionBus().asyncCall(call);
    }

    Token m_next = 0;
    // Acquired tokens; the cookie once the screen saver answered.
    std::map<Token, std::optional<uint>> m_pending;
};

DisplayWakeLock* s_installed = nullptr;

} // namespace

DisplayWakeLock& DisplayWakeLock::instance()
{
    if (s_installed)
        return *s_installed;
    // Never deleted, because reply handlers still under way hold a plain pointer to it.
    static auto* screenSaver = new ScreenSaverWakeLock;
    return *screenSaver;
}

void DisplayWakeLock::install(DisplayWakeLock* lock)
{
    s_installed = lock;
}

} // namespace mervanta
