/*
 * Lets QML open, export and drag mail attachments that it holds as maps, and inline images that it
 * holds as source strings. Maps are turned back into MailAttachment values, and the work starts as
 * a detached task on flows(), so callers get no result. A drag first waits for its file and then
 * starts from the item. openInWindow() works without a state object, on flows that belong to a
 * router.
 */
#include "app/mail/attachments/states/mail_attachments_state.h"

#include "api/async/detached_task.h"
#include "app/routing/app_router.h"
#include "app/widgets/engine_context.h"

#include <QDrag>
#include <QJsonObject>
#include <QMimeData>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>

namespace mervanta {

namespace mail_attachments_detail {

// Starts the system's drag of `path` from `item`, unless it went or hides.
void startDrag(QPointer<QQuickItem> item, const std::optional<QString>& path)
{
    // The file was written before this point, and meanwhile the item may have been destroyed,
    // hidden or taken out of its window. An empty path means that writing failed.
    if (!path || !item || !item->isVisible() || !item->window())
        return;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(*path)});
    auto* drag = new QDrag(item.data());
    drag->setMimeData(data);
    // Only copying is offered, because a kept attachment file serves later drags too and a move
    // would take it away. The drag owns the mime data.
    drag->exec(Qt::CopyAction);
    drag->deleteLater();
}

QCoro::Task<void> dragAttachment(QPointer<MailAttachmentFlows> flows, QPointer<QQuickItem> item,
                                 MailAttachment attachment)
{
    if (!flows)
        co_return;
    const std::optional<QString> path = co_await flows->dragFile(attachment);
    startDrag(item, path);
}

QCoro::Task<void> dragInline(QPointer<MailAttachmentFlows> flows, QPointer<QQuickItem> item, QString source)
{
    if (!flows)
        co_return;
    const std::optional<QString> path = co_await flows->inlineDragFile(source);
    startDrag(item, path);
}

} // namespace mail_attachments_detail

using namespace mail_attachments_detail;

MailAttachmentsState::MailAttachmentsState(QObject* parent) : QObject(parent) {}

MailAttachmentsState::MailAttachmentsState(MailAttachmentFlows::Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

// Destroying m_flows clears the QPointers that running tasks hold to it.
MailAttachmentsState::~MailAttachmentsState() = default;

// Built at first use, because qmlEngine() finds no engine while the constructor runs. The services
// are fixed from then on; without an engine the router is null and no viewer opens.
MailAttachmentFlows& MailAttachmentsState::flows()
{
    if (!m_flows) {
        if (!m_services) {
            QQmlEngine* engine = qmlEngine(this);
            EngineContext* context = engine ? EngineContext::of(engine) : nullptr;
            m_services = MailAttachmentFlows::platformServices(context ? context->router() : nullptr);
        }
        m_flows = std::make_unique<MailAttachmentFlows>(*m_services);
    }
    return *m_flows;
}

std::optional<MailAttachment> MailAttachmentsState::attachmentOf(const QVariantMap& map)
{
    return mailAttachmentFromJson(QJsonObject::fromVariantMap(map));
}

void MailAttachmentsState::open(const QVariantMap& attachment)
{
    if (const std::optional<MailAttachment> found = attachmentOf(attachment))
        DetachedTask::start(flows().open(*found));
}

void MailAttachmentsState::exportAll(const QVariantList& attachments)
{
    QList<MailAttachment> list;
    for (const QVariant& value : attachments) {
        // Maps that give no attachment are left out: of three with one unusable, two are exported.
        // If none remain, no folder is asked for.
        if (const std::optional<MailAttachment> found = attachmentOf(value.toMap()))
            list << *found;
    }
    if (!list.isEmpty())
        DetachedTask::start(flows().exportAll(list));
}

void MailAttachmentsState::openInlineImage(const QString& source)
{
    DetachedTask::start(flows().openInlineImage(source));
}

void MailAttachmentsState::dragOut(QQuickItem* item, const QVariantMap& attachment)
{
    // The task can outlast both the flows and the item, so it gets guarded pointers to them.
    if (const std::optional<MailAttachment> found = attachmentOf(attachment))
        DetachedTask::start(dragAttachment(QPointer(&flows()), QPointer(item), *found));
}

void MailAttachmentsState::dragInlineImage(QQuickItem* item, const QString& source)
{
    DetachedTask::start(dragInline(QPointer(&flows()), QPointer(item), source));
}

void MailAttachmentsState::openInWindow(QObject* router, const MailAttachment& attachment)
{
    auto* on = qobject_cast<AppRouter*>(router);
    if (!on)
        return;
    // One set of flows per window, living as long as its router.
    auto* flows = on->findChild<MailAttachmentFlows*>(QString(), Qt::FindDirectChildrenOnly);
    // Made the router's child, so the search above finds it at the next call and the router
    // deletes it.
    if (!flows)
        flows = new MailAttachmentFlows(MailAttachmentFlows::platformServices(on), on);
    DetachedTask::start(flows->open(attachment));
}

} // namespace mervanta

#include "moc_mail_attachments_state.cpp"
