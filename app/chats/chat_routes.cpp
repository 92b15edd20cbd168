#include "app/chats/chat_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addChatRoutes(RouteTableBuilder& routes)
{
    const QString confirm = QStringLiteral("ConfirmMediaExtra");
    routes.add({.path = "/camera/:contactUid", .extra = Extra::optional})
        .add({.path = "/confirm-image/:contactUid", .extra = Extra::requiredValue, .extraType = confirm})
        .add({.path = "/camera", .extra = Extra::optional})
        .add({.path = "/confirm-image", .extra = Extra::requiredValue, .extraType = confirm})
        .add({.path = "/confirm-video", .extra = Extra::requiredValue, .extraType = confirm})
        .add({.path = "/confirm-video/:contactUid", .extra = Extra::requiredValue, .extraType = confirm})
        // Declared, but nothing in the system opens it or has a screen for it.
        .add({.path = "/sharing", .extra = Extra::requiredValue, .extraType = "SharingExtra", .hasScreen = false})
        .add({.path = "/conversations", .branch = 0, .page = "Chats/dashboard/qml/ConversationsDashboard.qml"})
        .add({.path = ":uid", .branch = 0, .parent = "/conversations", .page = "Chats/chat/qml/ChatScreen.qml"});
    for (const char* viewer : {"media/image", "media/video", "media/pdf"})
        routes.add({.path = viewer, .branch = 0, .parent = "/conversations/:uid", .extra = Extra::requiredValue,
                    .extraType = "MediaViewerExtra"});
}

} // namespace mervanta
