#include "app/widgets/page_storage.h"

#include <QQmlEngine>

namespace mervanta {

PageStorage::PageStorage(QObject* parent) : QObject(parent) {}

PageStorage* PageStorage::create(QQmlEngine* engine, QJSEngine*)
{
    // Owned by the engine: each engine has its own.
    return new PageStorage(engine);
}

} // namespace mervanta

#include "moc_page_storage.cpp"
