#include "app/mail/mail_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addMailRoutes(RouteTableBuilder& routes)
{
    routes.add({.path = "/mail", .branch = 3});
    // The chat's viewers show mail attachments too, over the whole shell.
    routes.add({.path = "media/image", .branch = 3, .parent = "/mail", .extra = Extra::requiredValue,
                .extraType = "MediaViewerExtra", .page = "Chats/media/qml/ImageViewer.qml", .onRootNavigator = true});
    routes.add({.path = "media/pdf", .branch = 3, .parent = "/mail", .extra = Extra::requiredValue,
                .extraType = "MediaViewerExtra", .page = "Chats/media/qml/PdfViewer.qml", .onRootNavigator = true});
    routes.add({.path = "media/video", .branch = 3, .parent = "/mail", .extra = Extra::requiredValue,
                .extraType = "MediaViewerExtra", .page = "Chats/media/qml/VideoViewer.qml", .onRootNavigator = true});
}

} // namespace mervanta
