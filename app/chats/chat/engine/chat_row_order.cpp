/*
 * Sorts a list's rows by their "index" property, highest first, and restacks them to match.
 */
#include "app/chats/chat/engine/chat_row_order.h"

#include <QList>
#include <QQuickItem>

#include <algorithm>

namespace mervanta {

void keepRowsInReadingOrder(QQuickItem* rows)
{
    if (!rows)
        return;
    QList<QQuickItem*> found;
    for (QQuickItem* child : rows->childItems()) {
        if (child->objectName() == QLatin1String("chatRow"))
            found << child;
    }
    const auto indexOf = [](const QQuickItem* row) { return row->property("index").toInt(); };
    const auto above = [&](const QQuickItem* a, const QQuickItem* b) { return indexOf(a) > indexOf(b); };
    if (std::is_sorted(found.begin(), found.end(), above))
        return;
    std::stable_sort(found.begin(), found.end(), above);
    // Each row goes right behind one already placed: rows 3, 5, 4 sort to 5, 4, 3, then 4 is
    // stacked after 5 and 3 after 4.
    for (qsizetype i = 1; i < found.size(); ++i)
        found[i]->stackAfter(found[i - 1]);
}

} // namespace mervanta
