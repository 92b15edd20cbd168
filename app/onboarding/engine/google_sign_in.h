#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mervanta {

// Sign-in with a Google account, as the platform offers it: signing out of
// the account used before, then the interactive sign-in, which gives the
// account or nothing when the user cancels.
class GoogleSignIn {
public:
    struct Account {
        QString email;
        // Absent when the account's authentication carries no identity token.
        std::optional<QString> idToken;
    };

    virtual ~GoogleSignIn() = default;
    virtual QCoro::Task<void> signOut() = 0;
    virtual QCoro::Task<std::optional<Account>> signIn() = 0;

    // The OAuth client identifier of this deployment; empty when none is
    // configured, and then the Google choice is unavailable.
    static QString clientId();
    // Replaces the configured identifier (tests, deployments that set it at run time).
    static void setClientId(const QString& id);
    // The implementation the application uses; none on this platform unless
    // one is installed (tests install theirs).
    static GoogleSignIn* instance();
    static void install(GoogleSignIn* signIn);
};

} // namespace mervanta
