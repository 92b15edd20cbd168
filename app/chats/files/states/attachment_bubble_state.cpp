/*
 * Turns the state stream of one attachment into what its chat bubble shows, and carries out the
 * bubble's tap and drag. subscribe clears the old view and listens for the current id; onState
 * sorts each state into a kind, keeps a stored one and requests thumbnails for pictures and
 * videos. The getters derive text, icon and size from those fields. A tap resolves the attachment
 * first and then opens or exports it. The object may be destroyed during a wait, so callbacks and
 * coroutines hold a QPointer to it and check that before using its members.
 */
#include "app/chats/files/states/attachment_bubble_state.h"

#include "api/async/detached_task.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/attachments/attachment_ready_calls.h"
#include "app/chats/files/attachment_drag_out.h"
#include "app/chats/files/states/attachment_progress.h"
#include "app/chats/files/engine/attachment_sources.h"
#include "app/core/attachment_drag_selection.h"
#include "app/core/log_service.h"
#include "app/routing/app_router.h"
#include "app/routing/media_viewer_extra.h"
#include "app/services/attachment_actions.h"
#include "app/services/attachment_staging.h"
#include "app/utils/file_icons.h"
#include "app/utils/formatters.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"
#include "app_localizations.h"

#include <QDrag>
#include <QMimeData>
#include <QQuickItem>
#include <QUrl>

#include <algorithm>

namespace mervanta {

namespace {

// A std::exception from the log service ends here as a warning, so a tap goes on even when its
// event cannot be logged.
void logBubbleEvent(const QString& event)
{
    try {
        LogService::instance().logEvent(event, LogCategory::media, QStringLiteral("chat"));
    } catch (const std::exception& e) {
        qWarning("chat: the event %s was not logged: %s", qUtf8Printable(event), e.what());
    }
}

// Dimensions are taken only from media info that holds the Image alternative. Missing info or
// another alternative gives nothing, and the size methods then use fixed values.
std::optional<ImageDimensions> pictureSizeOf(const AttachmentMetadata& metadata)
{
    if (!metadata.mediaInfo)
        return std::nullopt;
    if (const auto* image = std::get_if<AttachmentMediaInfo::Image>(&metadata.mediaInfo->value))
        return image->dimensions;
    return std::nullopt;
}

} // namespace

AttachmentBubbleState::AttachmentBubbleState(QObject* parent) : QObject(parent) {}

void AttachmentBubbleState::componentComplete()
{
    // QML calls this after the initial properties are set, so the first subscription is made once,
    // with the id already in place.
    m_completedComponent = true;
    subscribe();
}

void AttachmentBubbleState::setAttachmentId(const QString& id)
{
    if (id == m_idText)
        return;
    m_idText = id;
    // Text that is no valid UUID gives a null one, which subscribe treats as no attachment: the
    // view is emptied and nothing is listened to.
    m_id = QUuid::fromString(id);
    emit inputsChanged();
    // Before completion the id is only kept, and componentComplete subscribes with it.
    if (m_completedComponent)
        subscribe();
}

void AttachmentBubbleState::setMediaWidth(int width)
{
    if (width == m_mediaWidth)
        return;
    m_mediaWidth = width;
    emit inputsChanged();
    // The bubble's size is computed from the media width and height as long as nothing is stored,
    // so the state's readers have to be told too.
    emit stateChanged();
}

void AttachmentBubbleState::setMediaHeight(int height)
{
    if (height == m_mediaHeight)
        return;
    m_mediaHeight = height;
    emit inputsChanged();
    emit stateChanged();
}

void AttachmentBubbleState::subscribe()
{
    m_stateSubscription = {};
    m_thumbnailSubscription = {};
    // Cleared and announced before the early return below, so a bubble given a new id stops
    // showing the previous attachment even when there is nothing to subscribe to. m_errorText may
    // keep its old value, because stateText reads it only for errorText.
    m_stored.reset();
    m_kind = none;
    m_thumbnail = {};
    emit stateChanged();
    emit thumbnailChanged();
    const std::optional<AttachmentSources> sources = AttachmentSources::current();
    if (m_id.isNull() || !sources)
        return;
    QPointer<AttachmentBubbleState> self(this);
    m_stateSubscription = AttachmentListCalls::getById(sources->attachments, m_id)
                              .listen(
                                  [self](Attachment state) {
                                      if (self)
                                          self->onState(state);
                                  },
                                  [self](std::exception_ptr) {
                                      // Back to the view without a state.
                                      if (!self)
                                          return;
                                      self->m_stored.reset();
                                      self->m_kind = none;
                                      emit self->stateChanged();
                                  });
}

void AttachmentBubbleState::onState(const Attachment& state)
{
    // Both are remembered before being overwritten; the thumbnail request below depends on what
    // this state changed.
    const int previousKind = m_kind;
    const bool hadStored = m_stored.has_value();
    m_stored.reset();
    if (std::holds_alternative<Attachment::Pending>(state.value)) {
        m_kind = pendingText;
    } else if (const auto* error = std::get_if<Attachment::Error>(&state.value)) {
        m_kind = errorText;
        m_errorText = error->message;
    } else if (const Attachment::Stored* stored = state.stored()) {
        // Kept as a copy, since getters, taps and drags read it after this call has ended.
        m_stored = *stored;
        const Mimetype& type = stored->metadata.mimetype;
        // The order matters: audio and the case-sensitive VN_ prefix are tested first, so a file
        // named VN_1.mp4 with a video type still counts as audio.
        if (type.isAudio() || stored->metadata.name.startsWith(QLatin1String("VN_")))
            m_kind = audio;
        else if (type.isImage())
            m_kind = image;
        else if (type.isVideo())
            m_kind = video;
        else
            m_kind = file;
    } else {
        m_kind = absentText;
    }
    emit stateChanged();
    // Pictures and videos ask for their thumbnail once they are stored.
    const bool wantsThumbnail = m_kind == image || m_kind == video;
    // Stored states can repeat, and a repeat of the same kind must not start the request again.
    // Going from pending to a stored image asks once; a second stored image state leaves that
    // request as it is. Both wanted kinds are set only together with m_stored, so it can be
    // dereferenced here.
    if (wantsThumbnail && (!hadStored || previousKind != m_kind)) {
        QPointer<AttachmentBubbleState> self(this);
        m_thumbnailSubscription =
            AttachmentReadyCalls::thumbnail(m_stored->attachment, thumbnailSide, thumbnailSide)
                .listen(
                    [self](std::optional<Image> picture) {
                        // A missing or empty picture keeps what is shown.
                        if (!self || !picture || !picture->hasPicture())
                            return;
                        self->m_thumbnail =
                            RgbaImageProvider(picture->pixels, int(picture->width), int(picture->height));
                        emit self->thumbnailChanged();
                    },
                    [](std::exception_ptr) {});
    } else if (!wantsThumbnail) {
        m_thumbnailSubscription = {};
    }
}

QString AttachmentBubbleState::stateText() const
{
    switch (m_kind) {
    case pendingText:
        return QStringLiteral("Attachment: Pending");
    case errorText:
        return QStringLiteral("Attachment: Error: ") + m_errorText;
    case absentText:
        return QStringLiteral("Attachment: Absent");
    // The stored kinds and none have no state line.
    default:
        return QString();
    }
}

QString AttachmentBubbleState::sizeText() const
{
    return formatFileSize(size());
}

bool AttachmentBubbleState::transferPending() const
{
    // This looks at the completion inside a stored state, not at the pendingText kind: an
    // attachment that is itself still pending gives false.
    return m_stored && std::holds_alternative<CompletionStatus::Pending>(m_stored->completion.value);
}

bool AttachmentBubbleState::upload() const
{
    return m_stored && m_stored->direction == AttachmentDirection::upload;
}

QString AttachmentBubbleState::name() const
{
    return m_stored ? shownFileName(m_stored->metadata.name) : QString();
}

QString AttachmentBubbleState::iconName() const
{
    // Without a stored state the icon is the one for an empty name, the same that
    // attachmentIconName picks for a failed transfer.
    if (!m_stored)
        return fileIconName(QString());
    return attachmentIconName(m_stored->metadata.name,
                              std::holds_alternative<CompletionStatus::Error>(m_stored->completion.value));
}

bool AttachmentBubbleState::hasPictureSize() const
{
    // Once stored, only the metadata decides. Before that, one positive value of the two set from
    // outside is enough.
    if (m_stored)
        return pictureSizeOf(m_stored->metadata).has_value();
    return m_mediaWidth > 0 || m_mediaHeight > 0;
}

qreal AttachmentBubbleState::bubbleWidth() const
{
    if (m_stored) {
        const std::optional<ImageDimensions> dimensions = pictureSizeOf(m_stored->metadata);
        // A stored attachment without dimensions gets 150 by 250, here and in bubbleHeight,
        // whereas a size of 0 before storing goes through imageBubbleSize and gives 250 by 250.
        return dimensions ? imageBubbleSize(dimensions->width, dimensions->height).width() : 150;
    }
    return imageBubbleSize(m_mediaWidth, m_mediaHeight).width();
}

qreal AttachmentBubbleState::bubbleHeight() const
{
    if (m_stored) {
        const std::optional<ImageDimensions> dimensions = pictureSizeOf(m_stored->metadata);
        return dimensions ? imageBubbleSize(dimensions->width, dimensions->height).height() : 250;
    }
    return imageBubbleSize(m_mediaWidth, m_mediaHeight).height();
}

// Fits the picture into a 250 by 250 box by its aspect ratio, then enforces a minimum of 150 by
// 50. For 1000 by 500 the aspect is 2, giving 250 by 125. For 500 by 1000 it is 0.5: the height of
// 500 is cut to 250, the width becomes 125 and is raised to 150. Very narrow or flat pictures
// therefore lose their ratio.
QSizeF AttachmentBubbleState::imageBubbleSize(double width, double height)
{
    // Handles unknown sizes and keeps the divisions below from meeting a zero.
    if (width <= 0 || height <= 0)
        return {250, 250};
    const double aspect = width / height;
    double proposedHeight = 250 / aspect;
    double proposedWidth = 250;
    if (proposedHeight > 250) {
        proposedHeight = 250;
        proposedWidth = aspect * 250;
    }
    return {std::clamp(proposedWidth, 150.0, 250.0), std::clamp(proposedHeight, 50.0, 250.0)};
}

QString AttachmentBubbleState::attachmentIconName(const QString& name, bool completionError)
{
    if (completionError)
        return fileIconName(QString());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "Report.PDF" is looked up as "pdf". A name without a dot is passed whole, so "Makefile"
    // becomes "makefile", and one ending in a dot gives an empty string.
    return fileIconName((dot < 0 ? name : name.mid(dot + 1)).toLower());
}

namespace {

// The arguments are taken by value because they must last in the coroutine while the files are
// exported. The drag starts only when their paths are known.
QCoro::Task<void> dragOut(QPointer<QQuickItem> source, AttachmentList attachments, Attachment::Stored dragged)
{
    const QStringList paths =
        co_await AttachmentDragOut::exportForDrag(attachments, dragged, AttachmentDragSelection::selectedIds());
    // The item can be destroyed during the export, and the drag needs a living source.
    if (paths.isEmpty() || !source)
        co_return;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    auto* data = new QMimeData;
    data->setUrls(urls);
    auto* drag = new QDrag(source.data());
    // QDrag takes ownership of the mime data, so it is not deleted here.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
    drag->deleteLater();
}

} // namespace

void AttachmentBubbleState::startDragOut(QObject* item)
{
    auto* source = qobject_cast<QQuickItem*>(item);
    const std::optional<AttachmentSources> sources = AttachmentSources::current();
    // Only a completed transfer can be dragged out. The task gets its own copy of the stored
    // state, so a later state does not alter a drag under way.
    if (!m_stored || !m_stored->completion.isCompleted() || !sources || !source)
        return;
    DetachedTask::start(dragOut(QPointer<QQuickItem>(source), sources->attachments, *m_stored));
}

void AttachmentBubbleState::tap()
{
    DetachedTask::start(handleTap());
}

QCoro::Task<void> AttachmentBubbleState::handleTap()
{
    if (!m_stored)
        co_return;
    const std::optional<AttachmentSources> sources = AttachmentSources::current();
    if (!sources)
        co_return;
    QPointer<AttachmentBubbleState> self(this);
    // Both flags are fixed before the first wait, because m_kind may change or the object be gone
    // by the time the attachment is resolved.
    const bool picture = m_kind == image || m_kind == video;
    const bool isVideo = m_kind == video;
    logBubbleEvent(picture ? QStringLiteral("image_bubble_tapped") : QStringLiteral("file_bubble_tapped"));
    if (picture) {
        m_busy = true;
        emit busyChanged();
    }
    // A failure is held back until the busy flag is reset below and only then rethrown, so an
    // error cannot leave the bubble busy.
    std::exception_ptr failure;
    try {
        const std::optional<Attachment::Stored> resolved =
            co_await AttachmentProgress::resolveAttachmentTap(sources->attachments, *m_stored);
        if (resolved && self) {
            if (picture) {
                const QString route = isVideo ? QStringLiteral("video") : QStringLiteral("image");
                co_await self->openOrExport(*resolved, route, true);
            } else if (resolved->metadata.mimetype.sub() == QLatin1String("pdf")) {
                // The last argument keeps a PDF without content silent, while pictures and videos
                // show the failure sheet.
                co_await self->openOrExport(*resolved, QStringLiteral("pdf"), false);
            } else {
                // Written unencrypted to the export folder and opened there;
                // a type that can run code is only exported.
                co_await AttachmentActions::exportOne(*resolved, true, false);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && self->m_busy) {
        self->m_busy = false;
        emit self->busyChanged();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AttachmentBubbleState::openOrExport(Attachment::Stored attachment, QString route, bool failureSheet)
{
    const std::optional<AttachmentSources> sources = AttachmentSources::current();
    if (!sources)
        co_return;
    // An attachment that is to be exported ends here, before its payload is loaded, and no viewer
    // page is opened.
    if (AttachmentStaging::shouldExport(sources->attachments, attachment.attachment)) {
        co_await AttachmentActions::exportOne(attachment, true, true);
        co_return;
    }
    QPointer<AttachmentBubbleState> self(this);
    const std::optional<QByteArray> content =
        co_await AttachmentStaging::getAttachmentPayload(sources->attachments, attachment.attachment);
    // Checked straight after the wait, since the router and the conversation id below are members.
    if (!self)
        co_return;
    if (!content) {
        if (failureSheet)
            showActionResults(onboardingCatalogue(self)->attachmentCorrupted(), ActionResultState::failure);
        co_return;
    }
    if (!self->m_router)
        co_return;
    // Both actions capture their own copy of the attachment, so the viewer can use them after this
    // bubble is gone.
    MediaViewerExtra extra{*content, attachment.metadata.name,
                           [attachment]() { return AttachmentActions::exportOne(attachment, false, false); },
                           [attachment]() { return AttachmentActions::shareOne(attachment); }};
    // For a conversation uid of c1 and the route pdf the path is /conversations/c1/media/pdf; the
    // content and name travel in the extra, not in the path.
    self->m_router->push(QStringLiteral("/conversations/") + self->m_conversationUid + QStringLiteral("/media/")
                             + route,
                         QVariant::fromValue(extra));
}

} // namespace mervanta

#include "moc_attachment_bubble_state.cpp"
