#pragma once

#include <QList>
#include <QUuid>

namespace mervanta {

// The attachment ids of the messages selected in the open chat, in the
// order they were selected; empty at start and once the chat closes. A drag
// of an attachment out of the window carries the other selected ones too.
class AttachmentDragSelection {
public:
    static const QList<QUuid>& selectedIds() { return slot(); }
    static void setSelectedIds(QList<QUuid> ids) { slot() = std::move(ids); }

private:
    static QList<QUuid>& slot()
    {
        static QList<QUuid> ids;
        return ids;
    }
};

} // namespace mervanta
