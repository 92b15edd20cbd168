#include "app/contacts/contact_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addContactRoutes(RouteTableBuilder& routes)
{
    const QString picker = QStringLiteral("Contacts/qml/SelectParticipants.qml");
    routes.add({.path = "/select-participants", .extra = Extra::requiredValue, .extraType = "SelectParticipantsExtra",
                .page = picker})
        .add({.path = "profile", .branch = 0, .parent = "/conversations/:uid", .page = "Contacts/qml/ProfilePage.qml"})
        .add({.path = "picture", .branch = 0, .parent = "/conversations/:uid/profile", .extra = Extra::optional,
              .page = "Contacts/qml/ProfilePictureViewer.qml"})
        .add({.path = "/contacts", .branch = 1, .page = "Contacts/qml/ContactsPage.qml"})
        .add({.path = "add", .branch = 1, .parent = "/contacts", .page = "Contacts/qml/AddContact.qml"})
        .add({.path = "add-qr-code", .branch = 1, .parent = "/contacts", .page = "Contacts/qml/AddContactQr.qml"})
        .add({.path = "group/create", .branch = 1, .parent = "/contacts", .page = "Contacts/qml/CreateGroupScreen.qml"})
        .add({.path = "group/select-participants", .branch = 1, .parent = "/contacts", .extra = Extra::requiredValue,
              .extraType = "SelectParticipantsExtra", .page = picker})
        // The own profile and picture, in the settings branch.
        .add({.path = "profile", .branch = 2, .parent = "/settings", .page = "Contacts/qml/UserProfilePage.qml"})
        .add({.path = "picture", .branch = 2, .parent = "/settings/profile",
              .page = "Contacts/qml/ProfilePictureViewer.qml"});
}

} // namespace mervanta
