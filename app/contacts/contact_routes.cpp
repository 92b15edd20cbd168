/*
 * Registers the contact pages in the route table, spread over the contacts, conversations and
 * settings branches. A path with a leading slash stands on its own; one without is relative and
 * names its parent by full path.
 */
#include "app/contacts/contact_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

// The parent texts must match the full paths of their routes: "profile" under
// "/conversations/:uid" is the "/conversations/:uid/profile" that the first "picture" names.
// Renaming a path therefore means changing its children as well. "profile" and "picture" each
// occur twice and are told apart by branch and parent.
void addContactRoutes(RouteTableBuilder& routes)
{
    // Shared by two routes, one standing alone and one under "/contacts", so both open the same
    // page.
    const QString picker = QStringLiteral("Contacts/qml/SelectParticipants.qml");
    // No branch is set here, unlike for the other routes. Both picker routes require an extra of
    // the same type, since they share the page.
    routes.add({.path = "/select-participants", .extra = Extra::requiredValue, .extraType = "SelectParticipantsExtra",
                .page = picker})
        .add({.path = "profile", .branch = Branch::conversations, .parent = "/conversations/:uid", .page = "Contacts/qml/ProfilePage.qml"})
        .add({.path = "picture", .branch = Branch::conversations, .parent = "/conversations/:uid/profile", .extra = Extra::optional,
              .page = "Contacts/qml/ProfilePictureViewer.qml"})
        .add({.path = "/contacts", .branch = Branch::contacts, .page = "Contacts/qml/ContactsPage.qml"})
        .add({.path = "add", .branch = Branch::contacts, .parent = "/contacts", .page = "Contacts/qml/AddContact.qml"})
        .add({.path = "add-qr-code", .branch = Branch::contacts, .parent = "/contacts", .page = "Contacts/qml/AddContactQr.qml"})
        .add({.path = "group/create", .branch = Branch::contacts, .parent = "/contacts", .page = "Contacts/qml/CreateGroupScreen.qml"})
        .add({.path = "group/select-participants", .branch = Branch::contacts, .parent = "/contacts", .extra = Extra::requiredValue,
              .extraType = "SelectParticipantsExtra", .page = picker})
        // The own profile and picture, in the settings branch.
        .add({.path = "profile", .branch = Branch::settings, .parent = "/settings", .page = "Contacts/qml/UserProfilePage.qml"})
        .add({.path = "picture", .branch = Branch::settings, .parent = "/settings/profile",
              .page = "Contacts/qml/ProfilePictureViewer.qml"});
}

} // namespace mervanta
