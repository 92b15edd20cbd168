/*
 * Takes files dropped on a chat from their raw drop data to staged attachments. itemsOf() sorts
 * the data into addresses and virtual files, handleDrop() starts a read for each readable item,
 * and runStep() collects the resulting paths and hands them to processDroppedPaths(), which zips
 * folders and calls the hooks. Drops are chained through m_tail, so one drop is staged after the
 * one before it. Virtual files pass through readVirtualFile(), which limits both the wait for the
 * file and the copying, since a stalled source would block the chain.
 */
#include "app/chats/files/engine/chat_file_drop.h"

#include "api/async/detached_task.h"
#include "api/errors/mervanta_error.h"
#include "app/core/clock.h"
#include "app/core/log_service.h"
#include "app/services/attachment_staging.h"
#include "app/services/uri_dropped_item.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include <stdexcept>

namespace mervanta {

namespace {

const QString kDropScreen = QStringLiteral("chat");

void logDropEvent(const QString& event, LogCategory category, const OrderedJsonMap& details)
{
    // A failure to log is reduced to a warning, so it cannot interrupt the drop being handled.
    try {
        LogService::instance().logEvent(event, category, kDropScreen, details);
    } catch (const std::exception& e) {
        qWarning("chat: the event %s was not logged: %s", qUtf8Printable(event), e.what());
    }
}

// The bytes of one format of Qt's drop data, handed over at once.
class MimeVirtualSource : public VirtualDropSource {
public:
    MimeVirtualSource(QStringList formats, QString format, QByteArray bytes)
        : m_formats(std::move(formats)), m_format(std::move(format)), m_bytes(std::move(bytes))
    {
    }
    QStringList formatNames() const override { return m_formats; }
    QCoro::Task<std::optional<Arrival>> arrive() override
    {
        // A null array means the format gave no data, so nothing arrives. An empty but non-null
        // array is still a file, of size 0.
        if (m_bytes.isNull())
            co_return std::nullopt;
        auto state = StreamState<QByteArray>::create();
        // The bytes are cut into blocks of 1 MiB (1,048,576 bytes), and mid() shortens the last.
        // For 2,500,000 bytes the blocks are 1,048,576, 1,048,576 and 402,848.
        constexpr qsizetype block = 1 << 20;
        for (qsizetype at = 0; at < m_bytes.size(); at += block)
            state->addItem(m_bytes.mid(at, block));
        state->close();
        // The source names no file: the type gives the extension.
        const QString suffix = QMimeDatabase().mimeTypeForName(m_format).preferredSuffix();
        co_return Arrival{suffix.isEmpty() ? QStringLiteral("attachment") : QStringLiteral("attachment.") + suffix,
                          m_bytes.size(), Stream<QByteArray>(state)};
    }

private:
    QStringList m_formats;
    QString m_format;
    QByteArray m_bytes;
};

} // namespace

bool ChatFileDrop::carriesFileBytes(const QString& format)
{
    // Filters out text and desktop-internal formats, then requires a slash as in a MIME type.
    // "image/png" and "application/pdf" pass; "text/html", "application/x-qt-image" and
    // "UTF8_STRING" do not.
    if (format.startsWith(QLatin1String("text/")) || format.startsWith(QLatin1String("application/x-"))
        || format.contains(QLatin1String("x-special")) || format.startsWith(QLatin1String("_")))
        return false;
    return format.contains(QLatin1Char('/'));
}

std::unique_ptr<QMimeData> ChatFileDrop::mimeDataOf(const QVariantMap& drop)
{
    auto data = std::make_unique<QMimeData>();
    const QVariantMap bytes = drop.value(QStringLiteral("data")).toMap();
    for (const QString& format : drop.value(QStringLiteral("formats")).toStringList()) {
        // The URI list is left to setUrls() below, which writes that format from the parsed URLs.
        if (format == QLatin1String("text/uri-list"))
            continue;
        data->setData(format, bytes.value(format).toByteArray());
    }
    QList<QUrl> urls;
    for (const QVariant& url : drop.value(QStringLiteral("urls")).toList())
        urls << url.toUrl();
    if (!urls.isEmpty())
        data->setUrls(urls);
    return data;
}

namespace {

// Arrived with an empty `arrival` means the source answered but had no file; `error` is filled for
// Failed alone.
struct VirtualOutcome {
    enum Kind { Arrived, Timeout, Failed } kind = Arrived;
    std::optional<VirtualDropSource::Arrival> arrival;
    QString error;
};

// Runs detached from readVirtualFile() and races its timer for the same completer. The shared
// pointers keep the source and completer alive even when the reader has already given up.
QCoro::Task<void> awaitVirtualArrival(std::shared_ptr<VirtualDropSource> source,
                                      std::shared_ptr<Completer<std::shared_ptr<VirtualOutcome>>> outcome)
{
    auto result = std::make_shared<VirtualOutcome>();
    try {
        result->arrival = co_await source->arrive();
    } catch (const std::exception& e) {
        result->kind = VirtualOutcome::Failed;
        result->error = failureText(e);
    }
    if (outcome->isCompleted()) {
        // Given up on already: what came late is closed unread.
        source->discard();
        co_return;
    }
    outcome->complete(result);
}

QString extensionWithDot(const std::optional<QString>& name)
{
    // The last dot decides: "a.tar.gz" gives ".gz", ".profile" gives ".profile", and "README"
    // gives an empty string.
    if (!name)
        return QString();
    const qsizetype dot = name->lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name->mid(dot);
}

} // namespace

ChatFileDrop::ChatFileDrop(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {}

QList<ChatFileDrop::Item> ChatFileDrop::itemsOf(const QMimeData& data)
{
    const QStringList formats = data.formats();
    QList<Item> items;
    bool localFile = false;
    for (const QUrl& url : data.urls())
        localFile = localFile || url.isLocalFile();
    // One local file among the URLs is enough to read all of them as addresses. Otherwise the
    // first format with file bytes wins and the URLs are ignored: an image dragged from a web
    // page, with an http address and "image/png", becomes one virtual file. With no such format,
    // the URLs are used after all.
    if (!localFile) {
        for (const QString& format : formats) {
            if (!carriesFileBytes(format))
                continue;
            items << Item{formats, nullptr, std::make_shared<MimeVirtualSource>(formats, format, data.data(format))};
            return items;
        }
    }
    for (const QUrl& url : data.urls()) {
        items << Item{{QStringLiteral("text/uri-list")},
                      std::make_shared<UriDroppedItem>(url.toString(QUrl::FullyEncoded)), nullptr};
    }
    return items;
}

void ChatFileDrop::logDiagnostics(const QString& event, const QList<Item>& items, Qt::DropActions allowed)
{
    QVariantList operations;
    if (allowed & Qt::CopyAction)
        operations << QStringLiteral("copy");
    if (allowed & Qt::MoveAction)
        operations << QStringLiteral("move");
    if (allowed & Qt::LinkAction)
        operations << QStringLiteral("link");
    QVariantList described;
    for (const Item& item : items) {
        OrderedJsonMap entry{{QStringLiteral("platformFormats"), QVariant(item.formats)},
                             {QStringLiteral("hasReader"), true},
                             {QStringLiteral("fileUri"), item.address != nullptr},
                             {QStringLiteral("virtual"), item.virtualFile != nullptr}};
        described << QVariant::fromValue(entry);
    }
    logDropEvent(event, LogCategory::systemEvent,
                 {{QStringLiteral("itemCount"), qint64(items.size())},
                  {QStringLiteral("allowedOperations"), operations},
                  {QStringLiteral("items"), described}});
}

void ChatFileDrop::logDropError(const QString& event, const QString& error)
{
    logDropEvent(event, LogCategory::error, {{QStringLiteral("error"), error}});
}

void ChatFileDrop::handleMimeDrop(const QMimeData& data, Qt::DropActions allowed)
{
    handleDrop(itemsOf(data), allowed);
}

// The returned completer gives false when no item is readable. Otherwise it gives true once the
// step has run, even if no path was staged in the end.
std::shared_ptr<Completer<bool>> ChatFileDrop::handleDrop(QList<Item> items, Qt::DropActions allowed)
{
    logDiagnostics(QStringLiteral("drop_perform"), items, allowed);
    // Calling these coroutines already starts them, so the reads of a drop overlap and do not wait
    // for earlier drops; runStep() later takes the results in item order.
    std::vector<QCoro::Task<std::optional<QString>>> reads;
    for (const Item& item : items) {
        if (item.address && item.address->offersFileAddress()) {
            reads.push_back(AttachmentStaging::readDroppedPath(item.address, &ChatFileDrop::logDropError));
        } else if (item.virtualFile) {
            reads.push_back(readVirtualFile(item.virtualFile));
        } else {
            logDropError(QStringLiteral("drop_item_unsupported"), item.formats.join(QLatin1Char(',')));
        }
    }
    if (reads.empty()) {
        logDropError(QStringLiteral("drop_no_readable_items"), QString::number(items.size()));
        auto nothing = Completer<bool>::create();
        nothing->complete(false);
        return nothing;
    }
    // The new completer becomes the tail, and this step waits on the old one. For drops A then B,
    // B waits until A's completer is done. A drop with nothing readable returned above and leaves
    // the chain as it was.
    auto previous = std::exchange(m_tail, Completer<bool>::create());
    DetachedTask::start(runStep(QPointer<ChatFileDrop>(this), previous, m_tail, std::move(reads)));
    return m_tail;
}

QCoro::Task<void> ChatFileDrop::runStep(QPointer<ChatFileDrop> self, std::shared_ptr<Completer<bool>> previous,
                                        std::shared_ptr<Completer<bool>> mine,
                                        std::vector<QCoro::Task<std::optional<QString>>> reads)
{
    if (previous)
        co_await previous->wait();
    QStringList paths;
    for (auto& read : reads) {
        const std::optional<QString> path = co_await read;
        if (path)
            paths << *path;
    }
    // An error while processing is logged here so that `mine` is still completed; the next drop
    // waits on it.
    try {
        co_await processDroppedPaths(self, paths);
    } catch (const std::exception& e) {
        logDropError(QStringLiteral("drop_process_error"), failureText(e));
    }
    mine->complete(true);
}

QCoro::Task<void> ChatFileDrop::processDroppedPaths(QPointer<ChatFileDrop> self, QStringList paths)
{
    QStringList added;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            // A folder that cannot be zipped is logged and left out, while the other paths still
            // go on.
            try {
                const QString archive = co_await AttachmentStaging::zipDirectoryForSending(path);
                added << archive;
            } catch (const std::exception& e) {
                logDropEvent(QStringLiteral("folder_zip_error"), LogCategory::error,
                             {{QStringLiteral("error"), failureText(e)}});
            }
        } else if (!info.exists() && !info.isSymLink()) {
            // exists() follows links and is false when the target is gone, so the isSymLink() test
            // lets a broken link through to be staged rather than reported here.
            logDropEvent(QStringLiteral("drop_file_missing"), LogCategory::error, {{QStringLiteral("error"), path}});
        } else {
            added << path;
        }
    }
    // Zipping may have suspended for long enough that the chat has closed, so `self` is tested
    // again before its hooks are used.
    if (added.isEmpty() || !self)
        co_return;
    self->m_hooks.stage(added);
    // The files are sent at once only if confirmDrops is set and returns false and sendStaged is
    // set; in the other cases they stay staged. `stage` is called without a test, so it must be
    // set.
    if (self->m_hooks.confirmDrops && !self->m_hooks.confirmDrops() && self->m_hooks.sendStaged)
        co_await self->m_hooks.sendStaged();
}

QCoro::Task<std::optional<QString>> ChatFileDrop::readVirtualFile(std::shared_ptr<VirtualDropSource> source)
{
    auto outcome = Completer<std::shared_ptr<VirtualOutcome>>::create();
    Clock& clock = Clock::instance();
    // The timer is bound to the application object, not the ChatFileDrop, so the wait still ends
    // if the chat closes meanwhile.
    const Clock::TimerId timer = clock.singleShot(arrivalLimit, QCoreApplication::instance(), [outcome] {
        auto late = std::make_shared<VirtualOutcome>();
        late->kind = VirtualOutcome::Timeout;
        outcome->complete(late);
    });
    DetachedTask::start(awaitVirtualArrival(source, outcome));
    // Whichever comes first, the arrival, its failure or the timeout, decides the outcome; the
    // timer is then no longer needed.
    const std::shared_ptr<VirtualOutcome> first = co_await outcome->wait();
    clock.cancel(timer);
    switch (first->kind) {
    case VirtualOutcome::Timeout:
        logDropError(QStringLiteral("drop_read_timeout"), source->formatNames().join(QLatin1Char(',')));
        co_return std::nullopt;
    case VirtualOutcome::Failed:
        logDropError(QStringLiteral("drop_read_error"), first->error);
        co_return std::nullopt;
    case VirtualOutcome::Arrived:
        break;
    }
    if (!first->arrival)
        co_return std::nullopt;
    VirtualDropSource::Arrival& arrival = *first->arrival;
    // An unknown size is logged as an invalid QVariant, which keeps it apart from a known size of
    // 0.
    logDropEvent(QStringLiteral("drop_virtual_file_received"), LogCategory::systemEvent,
                 {{QStringLiteral("hasFileName"), arrival.name.has_value()},
                  {QStringLiteral("extension"), extensionWithDot(arrival.name)},
                  {QStringLiteral("fileSize"), arrival.size ? QVariant(*arrival.size) : QVariant()}});
    // The copy is bounded too: a source that stops sending would otherwise
    // hold up every later drop of the chat.
    auto bounded = StreamState<QByteArray>::create();
    // The callbacks and the timer hold the state weakly, so they do not prolong its life, and a
    // call that comes once it is gone does nothing.
    std::weak_ptr<StreamState<QByteArray>> weak = bounded;
    StreamSubscription copying = arrival.contents.listen(
        [weak](QByteArray block) {
            if (auto state = weak.lock())
                state->addItem(std::move(block));
        },
        [weak](std::exception_ptr failure) {
            if (auto state = weak.lock())
                state->addError(std::move(failure));
        },
        [weak] {
            if (auto state = weak.lock())
                state->close();
        });
    // On timeout an error is put into the stream, so the staging call that reads it fails instead
    // of waiting on, and the catch below logs it.
    const Clock::TimerId copyTimer = clock.singleShot(copyLimit, QCoreApplication::instance(), [weak] {
        if (auto state = weak.lock())
            state->addError(std::make_exception_ptr(std::runtime_error("the dropped file was not copied within 60 s")));
    });
    std::optional<QString> path;
    try {
        Stream<QByteArray> contents(bounded);
        path = co_await AttachmentStaging::stageVirtualDropFile(arrival.name, std::move(contents));
    } catch (const std::exception& e) {
        logDropError(QStringLiteral("drop_virtual_file_error"), failureText(e));
    }
    // Reached after success and after a caught failure alike: the timer and the source's
    // subscription are both stopped, and `path` is still empty if staging threw.
    clock.cancel(copyTimer);
    copying.cancel();
    co_return path;
}

} // namespace mervanta

#include "moc_chat_file_drop.cpp"
