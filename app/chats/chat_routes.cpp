/*
 * Declares the routes of the chat pages by chaining entries onto the table builder it is given.
 * The capture and confirmation pages exist both with and without a contact in the path and share
 * one QML page per kind. The conversation pages form a tree in the conversations branch: the list,
 * a chat below it, and the media viewers below the chat.
 */
#include "app/chats/chat_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addChatRoutes(RouteTableBuilder& routes)
{
    // Both image and both video confirmation routes require an extra of this type, while the two
    // camera routes take an optional one.
    const QString confirm = QStringLiteral("ConfirmMediaExtra");
    const QString confirmImage = QStringLiteral("Chats/capture/qml/ConfirmImage.qml");
    const QString confirmVideo = QStringLiteral("Chats/capture/qml/ConfirmVideo.qml");
    const QString camera = QStringLiteral("Chats/capture/qml/CameraWidget.qml");
    // A contact segment that is no identifier closes the page.
    routes.add({.path = "/camera/:contactUid", .extra = Extra::optional, .page = camera, .closeOnInvalidIdentifier = true})
        .add({.path = "/confirm-image/:contactUid", .extra = Extra::requiredValue, .extraType = confirm,
              .page = confirmImage, .closeOnInvalidIdentifier = true})
        .add({.path = "/camera", .extra = Extra::optional, .page = camera})
        .add({.path = "/confirm-image", .extra = Extra::requiredValue, .extraType = confirm, .page = confirmImage})
        .add({.path = "/confirm-video", .extra = Extra::requiredValue, .extraType = confirm, .page = confirmVideo})
        .add({.path = "/confirm-video/:contactUid", .extra = Extra::requiredValue, .extraType = confirm,
              .page = confirmVideo, .closeOnInvalidIdentifier = true})
        // Declared, but nothing in the system opens it or has a screen for it.
        .add({.path = "/sharing", .extra = Extra::requiredValue, .extraType = "SharingExtra", .hasScreen = false})
        .add({.path = "/conversations", .branch = Branch::conversations, .page = "Chats/dashboard/qml/ConversationsDashboard.qml"})
        .add({.path = ":uid", .branch = Branch::conversations, .parent = "/conversations", .page = "Chats/chat/qml/ChatScreen.qml"});
    // The parent is given by its full path, which is the ":uid" route joined to its own parent
    // "/conversations". Changing either of those means changing the parent of all three viewers,
    // which also share one extra type.
    routes.add({.path = "media/image", .branch = Branch::conversations, .parent = "/conversations/:uid", .extra = Extra::requiredValue,
                .extraType = "MediaViewerExtra", .page = "Chats/media/qml/ImageViewer.qml"});
    routes.add({.path = "media/pdf", .branch = Branch::conversations, .parent = "/conversations/:uid", .extra = Extra::requiredValue,
                .extraType = "MediaViewerExtra", .page = "Chats/media/qml/PdfViewer.qml"});
    routes.add({.path = "media/video", .branch = Branch::conversations, .parent = "/conversations/:uid", .extra = Extra::requiredValue,
                .extraType = "MediaViewerExtra", .page = "Chats/media/qml/VideoViewer.qml"});
}

} // namespace mervanta
