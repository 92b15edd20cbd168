#include "app/chats/capture/states/confirm_media_state.h"

#include "api/async/detached_task.h"
#include "api/errors/state_error.h"
#include "app/chats/capture/engine/capture_extras.h"
#include "app/core/core_service.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/utils/directory_helpers.h"
#include "app/utils/utils_event_log.h"

#include <QDebug>
#include <QUrl>

namespace mervanta {

namespace {

// The page's route is the root navigator's top page: the page is shown.
bool onTop(const RoutePage* route)
{
    return route && route->router() && route->router()->rootNavigator()->topPage() == route;
}

} // namespace

ConfirmMediaState::ConfirmMediaState(QObject* parent) : QObject(parent), m_send(sessionSend()) {}

void ConfirmMediaState::setRoute(RoutePage* route)
{
    if (m_route == route)
        return;
    m_route = route;
    const ConfirmMediaExtra extra = route ? route->extra().value<ConfirmMediaExtra>() : ConfirmMediaExtra{};
    const QString uid = route ? route->parameters().value(QStringLiteral("contactUid")).toString() : QString();
    // The router let only identifiers through; without the core library to
    // read one the page has no contact.
    std::optional<Uid> contact;
    try {
        contact = uid.isEmpty() ? std::nullopt : Uid::parse(uid);
    } catch (const std::exception&) {
        contact.reset();
    }
    // Without a contact the page has no reply target either.
    setPage(extra.file, contact, contact ? extra.replyTo : std::nullopt);
}

void ConfirmMediaState::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit routeChanged();
}

void ConfirmMediaState::setPage(QString file, std::optional<Uid> contact, std::optional<ConversationItem> replyTo)
{
    m_file = std::move(file);
    m_contact = contact;
    m_replyTo = std::move(replyTo);
    emit routeChanged();
}

QUrl ConfirmMediaState::fileUrl() const
{
    return m_file.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_file);
}

void ConfirmMediaState::toggleHd()
{
    m_hd = !m_hd;
    emit hdChanged();
}

void ConfirmMediaState::send()
{
    DetachedTask::start(sendFile());
}

QCoro::Task<void> ConfirmMediaState::sendFile()
{
    log(m_kind == Kind::Image ? "image_send_confirmed" : "video_send_confirmed");
    // Nothing to send to: the control is disabled, and a stray tap does
    // nothing.
    if (!m_contact || !m_send)
        co_return;
    setSending(true);
    QPointer<ConfirmMediaState> self(this);
    const QString file = m_file;
    // Built before the co_await: GCC 12 destroys temporaries of a co_await
    // expression twice.
    const StagedFile staged{file, !m_hd};
    QCoro::Task<void> sending = m_send(staged, *m_contact, m_replyTo);
    try {
        co_await std::move(sending);
    } catch (...) {
        if (self)
            self->setSending(false);
        throw;
    }
    DetachedTask::start(deleteFile(file));
    if (self) {
        if (onTop(self->m_route))
            self->m_route->router()->pop();
        emit self->closed();
    }
    if (self)
        self->setSending(false);
}

void ConfirmMediaState::back()
{
    log(m_kind == Kind::Image ? "image_send_cancelled" : "video_send_cancelled");
    DetachedTask::start(deleteFile(m_file));
    const QString location =
        m_contact ? QStringLiteral("/camera/") + m_contact->toString() : QStringLiteral("/camera");
    if (onTop(m_route))
        m_route->router()->replace(location, QVariant::fromValue(CameraExtra{}));
    emit replacedByCamera(location);
}

namespace {

QCoro::Task<void> sendThroughSession(StagedFile file, Uid contact, std::optional<ConversationItem> replyTo)
{
    const MessagingSession* session = CoreService::instance().session();
    if (!session)
        throw StateError(QString::fromLatin1("No session is open"));
    AttachmentSending::Target target{session->attachmentList(), session->conversationList(), contact,
                                     std::move(replyTo)};
    QList<StagedFile> files;
    files.append(std::move(file));
    const AttachmentSending::Outcome outcome =
        co_await AttachmentSending::sendAttachmentFiles(std::move(files), std::move(target));
    // A save error is logged by the send and leaves the file handed over;
    // any other failure means the file was not sent.
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
}

} // namespace

ConfirmMediaState::Send ConfirmMediaState::sessionSend()
{
    return &sendThroughSession;
}

void ConfirmMediaState::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    emit sendingChanged();
}

void ConfirmMediaState::log(const char* event) const
{
    try {
        UtilsEventLog::log(QString::fromLatin1(event), LogCategory::messageEvent,
                           QString::fromLatin1(m_kind == Kind::Image ? "confirm_image" : "confirm_video"), {});
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Event log unavailable (%1): %2")
                                  .arg(QString::fromLatin1(event), QString::fromUtf8(error.what()));
    }
}

} // namespace mervanta

#include "moc_confirm_media_state.cpp"
