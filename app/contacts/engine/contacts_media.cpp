#include "app/contacts/engine/contacts_media.h"

#include "app/core/log_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace mervanta {

namespace {

struct OpenedMedia {
    const ContactsMedia* media = nullptr;
    QString error;
};

bool g_loaded = false;

OpenedMedia openLibrary()
{
    // Beside the executable, as the program and the tests are built and
    // installed; QLibrary adds the platform's prefix and suffix.
    const QString base = QCoreApplication::instance() != nullptr
                             ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("mervanta_contacts_media"))
                             : QStringLiteral("mervanta_contacts_media");
    // Never unloaded: cameras and connections it made may outlive any owner.
    // A QLibrary leaves its library loaded when it goes (only unload()
    // unloads), so the handle itself need not be kept.
    QLibrary library(base);
    if (!library.load())
        return {nullptr, library.errorString()};
    const auto entry = reinterpret_cast<MervantaContactsMediaEntry>(library.resolve(MERVANTA_CONTACTS_MEDIA_ENTRY));
    const ContactsMedia* media = entry != nullptr ? entry() : nullptr;
    if (media == nullptr)
        return {nullptr, QStringLiteral("%1 gives no contact media facilities").arg(library.fileName())};
    g_loaded = true;
    return {media, {}};
}

} // namespace

const ContactsMedia* ContactsMedia::get(QString* error)
{
    static const OpenedMedia opened = [] {
        OpenedMedia result = openLibrary();
        if (result.media == nullptr) {
            LogService::instance().logEvent(QStringLiteral("contacts_media_unavailable"), LogCategory::error,
                                            std::nullopt, {{QStringLiteral("error"), result.error}});
        }
        return result;
    }();
    if (opened.media == nullptr && error != nullptr)
        *error = opened.error;
    return opened.media;
}

bool ContactsMedia::isLoaded()
{
    return g_loaded;
}

} // namespace mervanta
