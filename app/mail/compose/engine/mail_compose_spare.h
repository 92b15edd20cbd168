#pragma once

// One pop-out compose window prepared ahead of need: its window channel,
// named "mail_compose/" and a random UUID, whose requests wait until a
// session claims the window (then they go to that session) or the spare is
// dropped (then they are answered with null); and the window, created
// hidden with the channel's name in its start argument. A failed creation
// is logged and gives no window.

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace mervanta {

template <typename T>
class Completer;
class MailComposeSession;
struct MailDraft;
class WindowChannel;

class MailComposeSpare : public std::enable_shared_from_this<MailComposeSpare> {
public:
    // Makes the channel, installs its handler, then asks for the window.
    static std::shared_ptr<MailComposeSpare> create();

    const std::shared_ptr<WindowChannel>& channel() const { return m_channel; }
    // The window's identifier once created; none when creation failed.
    QCoro::Task<std::optional<QString>> window();
    // The session takes the window: waiting and later requests go to it.
    void claim(MailComposeSession* session);
    // Drops the spare: waiting requests get null and the channel loses its
    // handler.
    void release();

private:
    MailComposeSpare() = default;
    static QCoro::Task<QVariant> handle(std::weak_ptr<MailComposeSpare> spare, QString method, QVariant argument);
    static QCoro::Task<void> createWindow(std::shared_ptr<MailComposeSpare> spare, QString argument);
    void settleWindow(std::optional<QString> id);

    std::shared_ptr<WindowChannel> m_channel;
    bool m_claimedDone = false;
    QPointer<MailComposeSession> m_claimed;
    QList<std::shared_ptr<Completer<bool>>> m_claimWaiters;
    bool m_windowDone = false;
    std::optional<QString> m_window;
    QList<std::shared_ptr<Completer<bool>>> m_windowWaiters;
};

namespace mail_compose_detail {

// The process-wide state of the compose sessions.
struct SessionsState {
    // Open sessions in creation order.
    QList<MailComposeSession*> open;
    // Every session that exists, finished ones too.
    QList<MailComposeSession*> all;
    QList<std::shared_ptr<MailDraft>> dismissed;
    bool prewarm = false;
    std::shared_ptr<MailComposeSpare> spare;
};

SessionsState& state();

} // namespace mail_compose_detail

} // namespace mervanta
