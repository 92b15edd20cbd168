/*
 * Registers the mail workspace, three media viewers beneath it and the mail settings page with the
 * route table. The viewers and the settings page have relative paths and name their parent by its
 * path.
 */
#include "app/mail/mail_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addMailRoutes(RouteTableBuilder& routes)
{
    // The viewers below refer to this exact path as their parent, so changing it means changing
    // all three of them as well.
    routes.add({.path = "/mail", .branch = Branch::mail, .page = "Mail/workspace/qml/MailPage.qml"});
    // The chat's viewers show mail attachments too, over the whole shell.
    routes.add({.path = "media/image", .branch = Branch::mail, .parent = "/mail", .extra = Extra::requiredValue,
                .extraType = "MediaViewerExtra", .page = "Chats/media/qml/ImageViewer.qml", .onRootNavigator = true});
    routes.add({.path = "media/pdf", .branch = Branch::mail, .parent = "/mail", .extra = Extra::requiredValue,
                .extraType = "MediaViewerExtra", .page = "Chats/media/qml/PdfViewer.qml", .onRootNavigator = true});
    routes.add({.path = "media/video", .branch = Branch::mail, .parent = "/mail", .extra = Extra::requiredValue,
                .extraType = "MediaViewerExtra", .page = "Chats/media/qml/VideoViewer.qml", .onRootNavigator = true});
    // The mail settings page, in the settings branch.
    routes.add({.path = "mail", .branch = Branch::settings, .parent = "/settings",
                .page = "Mail/settings/qml/MailSettings.qml"});
}

} // namespace mervanta
