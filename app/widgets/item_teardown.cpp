#include "app/widgets/item_teardown.h"

#include <QQuickItem>

namespace mervanta {

void ItemTeardown::hideAll(QQuickItem* item)
{
    QList<QQuickItem*> pending;
    if (item)
        pending << item;
    while (!pending.isEmpty()) {
        QQuickItem* next = pending.takeLast();
        next->setVisible(false);
        pending += next->childItems();
        // A popup declared in the item shows its contents in the window's
        // overlay, under an item of its own: the content item's parent.
        for (QObject* child : next->children()) {
            if (!child->inherits("QQuickPopup"))
                continue;
            const auto* content = child->property("contentItem").value<QQuickItem*>();
            if (content && content->parentItem())
                pending << content->parentItem();
        }
    }
}

} // namespace mervanta

#include "moc_item_teardown.cpp"
