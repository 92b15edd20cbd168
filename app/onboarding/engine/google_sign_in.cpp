/*
 * Holds the process-wide client identifier, first taken from a build-time macro, and the installed
 * sign-in, a plain pointer that is never deleted here and may be null.
 */
#include "app/onboarding/engine/google_sign_in.h"

namespace mervanta {

namespace {

GoogleSignIn* installed = nullptr;

QString& configuredClientId()
{
    static QString id = QString::fromUtf8(MERVANTA_GOOGLE_CLIENT_ID);
    return id;
}

} // namespace

QString GoogleSignIn::clientId()
{
    return configuredClientId();
}

void GoogleSignIn::setClientId(const QString& id)
{
    configuredClientId() = id;
}

GoogleSignIn* GoogleSignIn::instance()
{
    return installed;
}

void GoogleSignIn::install(GoogleSignIn* signIn)
{
    installed = signIn;
}

} // namespace mervanta
