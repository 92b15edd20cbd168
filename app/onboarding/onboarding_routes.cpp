/*
 * Ties nine paths to their QML pages in the route table. Three of the routes demand a map of
 * extras, and their key lists grow from four to six names, because each sign-up step passes on
 * what it received and adds its own input. One page serves three paths; SignUpUsernameState tells
 * them apart by the route's name.
 */
#include "app/onboarding/onboarding_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addOnboardingRoutes(RouteTableBuilder& routes)
{
    const QStringList signUpEmail{"firstName", "lastName", "api", "inviteCode"};
    const QStringList signUpUsername{"firstName", "lastName", "api", "inviteCode", "email"};
    // These keys have to match the extras that SignUpUsernameState::continueStep pushes. It sends
    // all six, with empty text for the ones its route had no value for.
    const QStringList signUpPassword{"firstName", "lastName", "username", "email", "api", "inviteCode"};
    const QString username = QStringLiteral("Onboarding/qml/SignUpUsername.qml");
    routes.add({.path = "/sign-in", .page = "Onboarding/qml/SignIn.qml"})
        .add({.path = "/sign-up-name", .page = "Onboarding/qml/SignUpName.qml"})
        .add({.path = "/sign-up-email", .extra = Extra::requiredMap, .requiredKeys = signUpEmail,
              .page = "Onboarding/qml/SignUpEmail.qml"})
        .add({.path = "/sign-up-email-username", .extra = Extra::requiredMap, .requiredKeys = signUpUsername,
              .page = username})
        .add({.path = "/sign-up-choose-username", .page = username})
        .add({.path = "/sign-up-anon-username", .page = username})
        .add({.path = "/sign-up-password", .extra = Extra::requiredMap, .requiredKeys = signUpPassword,
              .page = "Onboarding/qml/SignUpPassword.qml"})
        .add({.path = "/sign-up-choice", .page = "Onboarding/qml/SignUpChoice.qml"})
        .add({.path = "/licensing", .page = "Onboarding/qml/LicensingAgreement.qml"});
}

} // namespace mervanta
