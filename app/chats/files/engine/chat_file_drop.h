#pragma once

#include "api/async/completer.h"
#include "api/async/stream.h"
#include "app/core/ordered_json_map.h"
#include "app/services/dropped_item.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace mervanta {

// A dropped file that exists only in the application it came from: its
// bytes arrive after the drop, under one of the source's formats.
class VirtualDropSource {
public:
    struct Arrival {
        std::optional<QString> name;
        std::optional<qint64> size;
        Stream<QByteArray> contents;
    };
    virtual ~VirtualDropSource() = default;
    virtual QStringList formatNames() const = 0;
    // The file once it has arrived; nothing when the source cannot give it.
    // A failure to read is raised.
    virtual QCoro::Task<std::optional<Arrival>> arrive() = 0;
    // Called for a file that arrived after it was given up on.
    virtual void discard() {}
};

// Files and folders dropped on a chat: each item's path is read (a file
// address, or a virtual file copied into the private drag-virtual folder),
// folders are zipped, missing paths are logged, and what remains is staged.
// Reads of several drops may overlap; their processing runs one drop after
// another, in drop order. Nothing of a failing item is shown: it is left
// out and logged.
class ChatFileDrop : public QObject {
    Q_OBJECT

public:
    // How long a virtual file may take to arrive, and then to be copied.
    static constexpr std::chrono::milliseconds arrivalLimit{5000};
    static constexpr std::chrono::milliseconds copyLimit{60000};

    // One item of a drop.
    struct Item {
        QStringList formats;
        std::shared_ptr<DroppedItem> address;
        std::shared_ptr<VirtualDropSource> virtualFile;
    };

    struct Hooks {
        // Adds the paths of one drop to the staged files (not compressed).
        std::function<void(const QStringList&)> stage;
        // The drag-and-drop confirmation preference: false sends at once.
        std::function<bool()> confirmDrops;
        // Sends everything staged.
        std::function<QCoro::Task<void>()> sendStaged;
    };

    explicit ChatFileDrop(Hooks hooks, QObject* parent = nullptr);

    // The items Qt's drop data carries: one per file address of the
    // "text/uri-list" format; without addresses, the bytes of the first
    // format that is no text (a picture dragged out of a browser) as one
    // virtual file.
    static QList<Item> itemsOf(const QMimeData& data);
    // Logs "drop_enter" or "drop_perform" with the drop's items.
    static void logDiagnostics(const QString& event, const QList<Item>& items, Qt::DropActions allowed);

    // Handles one drop; returns at once, the work is queued. The returned
    // completion is set when this drop's processing has ended.
    std::shared_ptr<Completer<bool>> handleDrop(QList<Item> items, Qt::DropActions allowed = Qt::CopyAction);
    void handleMimeDrop(const QMimeData& data, Qt::DropActions allowed);
    // A drop as the view's drop area hands it over: "urls" (file
    // addresses), "formats" (the format names) and "data" (format name to
    // bytes, for the formats that carry a file's bytes), "actions" (the
    // source's allowed drop actions).
    static std::unique_ptr<QMimeData> mimeDataOf(const QVariantMap& drop);
    // Whether a format carries a file's bytes rather than text or a
    // reference (the view fetches only those).
    static bool carriesFileBytes(const QString& format);

private:
    static QCoro::Task<std::optional<QString>> readVirtualFile(std::shared_ptr<VirtualDropSource> source);
    static QCoro::Task<void> runStep(QPointer<ChatFileDrop> self, std::shared_ptr<Completer<bool>> previous,
                                     std::shared_ptr<Completer<bool>> mine,
                                     std::vector<QCoro::Task<std::optional<QString>>> reads);
    static QCoro::Task<void> processDroppedPaths(QPointer<ChatFileDrop> self, QStringList paths);
    static void logDropError(const QString& event, const QString& error);

    Hooks m_hooks;
    std::shared_ptr<Completer<bool>> m_tail;
};

} // namespace mervanta
