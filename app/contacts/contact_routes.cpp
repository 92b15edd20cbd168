#include "app/contacts/contact_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addContactRoutes(RouteTableBuilder& routes)
{
    const QString picker = QStringLiteral("contacts/qml/SelectParticipants.qml");
    routes.add({.path = "/select-participants", .extra = Extra::requiredValue, .extraType = "SelectParticipantsExtra",
                .page = picker})
        .add({.path = "profile", .branch = 0, .parent = "/conversations/:uid", .page = "contacts/qml/ProfilePage.qml"})
        .add({.path = "picture", .branch = 0, .parent = "/conversations/:uid/profile", .extra = Extra::optional})
        .add({.path = "/contacts", .branch = 1, .page = "contacts/qml/ContactsPage.qml"})
        .add({.path = "add", .branch = 1, .parent = "/contacts", .page = "contacts/qml/AddContact.qml"})
        .add({.path = "add-qr-code", .branch = 1, .parent = "/contacts", .page = "contacts/qml/AddContactQr.qml"})
        .add({.path = "group/create", .branch = 1, .parent = "/contacts"})
        .add({.path = "group/select-participants", .branch = 1, .parent = "/contacts", .extra = Extra::requiredValue,
              .extraType = "SelectParticipantsExtra", .page = picker});
}

} // namespace mervanta
