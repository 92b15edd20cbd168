#include "app/routing/app_routes.h"

namespace mervanta {

namespace {

using Extra = RouteDefinition::Extra;

const QString kPlaceholder = QStringLiteral("ui/RoutePlaceholder.qml");

RouteDefinition top(const char* path, Extra extra = Extra::none, QStringList keys = {}, const char* type = "",
                    QString page = kPlaceholder)
{
    RouteDefinition d;
    d.name = QString::fromLatin1(path);
    d.pattern = d.name;
    d.extra = extra;
    d.requiredKeys = std::move(keys);
    d.extraType = QString::fromLatin1(type);
    d.page = std::move(page);
    return d;
}

// Adds a branch route under `parent` (-1: the branch root) and returns its index.
int add(QList<RouteDefinition>& table, int branch, int parent, const char* name, Extra extra = Extra::none,
        const char* type = "", bool onRoot = false)
{
    RouteDefinition d;
    d.name = QString::fromLatin1(name);
    d.pattern = parent < 0 ? d.name : table[parent].pattern + QLatin1Char('/') + d.name;
    d.parent = parent;
    d.branch = branch;
    d.onRootNavigator = onRoot;
    d.extra = extra;
    d.extraType = QString::fromLatin1(type);
    d.page = kPlaceholder;
    table.append(d);
    return int(table.size()) - 1;
}

void addMediaViewers(QList<RouteDefinition>& table, int branch, int parent, bool onRoot)
{
    for (const char* name : {"media/image", "media/video", "media/pdf"})
        add(table, branch, parent, name, Extra::requiredValue, "MediaViewerExtra", onRoot);
}

QList<RouteDefinition> buildTable()
{
    const QStringList signUpEmail{"firstName", "lastName", "api", "inviteCode"};
    const QStringList signUpUsername{"firstName", "lastName", "api", "inviteCode", "email"};
    const QStringList signUpPassword{"firstName", "lastName", "username", "email", "api", "inviteCode"};
    // Both permission routes show the pager; the route's path names the location after it.
    const QString permissionPages = QStringLiteral("permissions/qml/PermissionRequests.qml");

    QList<RouteDefinition> t{
        top("/splash", Extra::none, {}, "", QStringLiteral("ui/SplashScreen.qml")),
        top("/sign-in", Extra::none, {}, "", QStringLiteral("onboarding/SignIn.qml")),
        top("/sign-up-name", Extra::none, {}, "", QStringLiteral("onboarding/SignUpName.qml")),
        top("/sign-up-email", Extra::requiredMap, signUpEmail, "", QStringLiteral("onboarding/SignUpEmail.qml")),
        top("/sign-up-email-username", Extra::requiredMap, signUpUsername, "",
            QStringLiteral("onboarding/SignUpUsername.qml")),
        top("/sign-up-choose-username", Extra::none, {}, "", QStringLiteral("onboarding/SignUpUsername.qml")),
        top("/sign-up-anon-username", Extra::none, {}, "", QStringLiteral("onboarding/SignUpUsername.qml")),
        top("/sign-up-password", Extra::requiredMap, signUpPassword, "",
            QStringLiteral("onboarding/SignUpPassword.qml")),
        top("/sign-up-choice", Extra::none, {}, "", QStringLiteral("onboarding/SignUpChoice.qml")),
        top("/licensing", Extra::none, {}, "", QStringLiteral("onboarding/LicensingAgreement.qml")),
        top("/permission-requests-sign-in", Extra::none, {}, "", permissionPages),
        top("/permission-requests-sign-up", Extra::none, {}, "", permissionPages),
        top("/call"),
        top("/pin-lock", Extra::operation, {}, "", QStringLiteral("pinlock/qml/PinLockScreen.qml")),
        top("/camera/:contactUid", Extra::optional),
        top("/confirm-image/:contactUid", Extra::requiredValue, {}, "ConfirmMediaExtra"),
        top("/camera", Extra::optional),
        top("/confirm-image", Extra::requiredValue, {}, "ConfirmMediaExtra"),
        top("/confirm-video", Extra::requiredValue, {}, "ConfirmMediaExtra"),
        top("/confirm-video/:contactUid", Extra::requiredValue, {}, "ConfirmMediaExtra"),
        top("/sharing", Extra::requiredValue, {}, "SharingExtra"),
        top("/select-participants", Extra::requiredValue, {}, "SelectParticipantsExtra",
            QStringLiteral("contacts/qml/SelectParticipants.qml")),
        top("/crypto-level"),
        top("/crypto-level/tls"),
        top("/crypto-level/encryption"),
        top("/crypto-level/pq"),
        top("/key-exchange"),
    };
    // Declared, but nothing in the system opens it or has a screen for it.
    t[20].hasScreen = false;

    // Branch 0: conversations.
    const int conversations = add(t, 0, -1, "/conversations");
    t[conversations].page = QStringLiteral("chats/dashboard/qml/ConversationsDashboard.qml");
    const int chat = add(t, 0, conversations, ":uid");
    t[chat].page = QStringLiteral("chats/chat/qml/ChatScreen.qml");
    const int profile = add(t, 0, chat, "profile");
    t[profile].page = QStringLiteral("contacts/qml/ProfilePage.qml");
    add(t, 0, profile, "picture", Extra::optional);
    addMediaViewers(t, 0, chat, false);

    // Branch 1: contacts.
    const int contacts = add(t, 1, -1, "/contacts");
    t[contacts].page = QStringLiteral("contacts/qml/ContactsPage.qml");
    const int addContact = add(t, 1, contacts, "add");
    t[addContact].page = QStringLiteral("contacts/qml/AddContact.qml");
    const int addContactQr = add(t, 1, contacts, "add-qr-code");
    t[addContactQr].page = QStringLiteral("contacts/qml/AddContactQr.qml");
    add(t, 1, contacts, "group/create");
    const int picker = add(t, 1, contacts, "group/select-participants", Extra::requiredValue, "SelectParticipantsExtra");
    t[picker].page = QStringLiteral("contacts/qml/SelectParticipants.qml");

    // Branch 2: settings.
    const int settings = add(t, 2, -1, "/settings");
    const int ownProfile = add(t, 2, settings, "profile");
    add(t, 2, ownProfile, "picture");
    add(t, 2, settings, "mail");
    const int secureKeyboard = add(t, 2, settings, "secure-keyboard");
    t[secureKeyboard].page = QStringLiteral("input/qml/SecureKeyboardSettings.qml");
    const int preferences = add(t, 2, settings, "preferences");
    add(t, 2, preferences, "auto-download");
    const int autoCorrect = add(t, 2, preferences, "auto-correct");
    t[autoCorrect].page = QStringLiteral("screens/settings/AutoCorrect.qml");
    const int notifications = add(t, 2, settings, "notifications");
    const int ringtone = add(t, 2, notifications, "ringtone", Extra::requiredValue, "MessageRingtoneExtra");
    t[ringtone].hasScreen = false;
    add(t, 2, settings, "backup");
    const int about = add(t, 2, settings, "about");
    add(t, 2, about, "license");
    add(t, 2, about, "advanced-info");
    add(t, 2, about, "feedback");
    const int pinLock = add(t, 2, settings, "pin-lock");
    t[pinLock].page = QStringLiteral("pinlock/qml/PinLockSettings.qml");
    const int pinSetup = add(t, 2, pinLock, "setup", Extra::requiredValue, "PinLockSetupExtra");
    t[pinSetup].page = QStringLiteral("pinlock/qml/PinLockSetup.qml");
    const int lockout = add(t, 2, pinLock, "lockout");
    t[lockout].page = QStringLiteral("pinlock/qml/LockoutDialog.qml");
    const int advanced = add(t, 2, settings, "advanced");
    add(t, 2, advanced, "call-routing");
    add(t, 2, settings, "report");
    add(t, 2, settings, "permissions");
    add(t, 2, settings, "update");

    // Branch 3: mail; its media viewers cover the whole shell.
    const int mail = add(t, 3, -1, "/mail");
    addMediaViewers(t, 3, mail, true);

    // Branch 4: calendar.
    add(t, 4, -1, "/calendar");
    return t;
}

} // namespace

const QList<RouteDefinition>& AppRoutes::table()
{
    static const QList<RouteDefinition> table = buildTable();
    return table;
}

QString AppRoutes::branchRoot(int branch)
{
    static const char* const roots[branchCount] = {"/conversations", "/contacts", "/settings", "/mail", "/calendar"};
    return branch >= 0 && branch < branchCount ? QString::fromLatin1(roots[branch]) : QString();
}

QString AppRoutes::placeholderPage()
{
    return kPlaceholder;
}

} // namespace mervanta
