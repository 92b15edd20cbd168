#pragma once

#include "api/app/onboard_process_signin_data.h"
#include "api/app/onboard_process_void.h"
#include "api/app/signup_params.h"
#include "api/async/stream.h"
#include "api/handles/handle_types.h"

#include <QString>

namespace mervanta {

// The operations of an ApiEndpoint handle (one server address): sign-in,
// sign-in with an external identity token, sign-up and password reset. The
// endpoint is passed borrowed. Each stream yields `processing` while the
// request runs and then one outcome.
class ApiEndpointCalls {
public:
    // Function 1.
    static Stream<OnboardProcessVoid> resetPassword(const ApiEndpoint& endpoint, const QString& username);
    // Function 2.
    static Stream<OnboardProcessSigninData> signin(const ApiEndpoint& endpoint, const QString& username,
                                                   const QString& password);
    // Function 3: `token` is the identity token of the external account.
    static Stream<OnboardProcessSigninData> signinWithToken(const ApiEndpoint& endpoint, const QString& email,
                                                            const QString& token);
    // Function 4.
    static Stream<OnboardProcessSigninData> signup(const ApiEndpoint& endpoint, const SignupParams& params);
};

} // namespace mervanta
