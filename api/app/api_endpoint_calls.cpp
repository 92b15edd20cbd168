/*
 * Forwards four account requests for one server endpoint to the core library, each as a single
 * CoreCalls::stream call. Password reset yields bare outcomes, while the other three yield items
 * whose `success` carries the data for App::open. Nothing is kept here, so the caller must listen
 * to the returned stream: dropping it unheard cancels it.
 */
#include "api/app/api_endpoint_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<OnboardProcessVoid> ApiEndpointCalls::resetPassword(const ApiEndpoint& endpoint, const QString& username)
{
    return CoreCalls::stream<OnboardProcessVoid>(fn::ApiEndpoint_resetPassword, endpoint, username);
}

Stream<OnboardProcessSigninData> ApiEndpointCalls::signin(const ApiEndpoint& endpoint, const QString& username,
                                                          const QString& password)
{
    return CoreCalls::stream<OnboardProcessSigninData>(fn::ApiEndpoint_signin, endpoint, username, password);
}

Stream<OnboardProcessSigninData> ApiEndpointCalls::signinWithToken(const ApiEndpoint& endpoint, const QString& email,
                                                                   const QString& token)
{
    return CoreCalls::stream<OnboardProcessSigninData>(fn::ApiEndpoint_signinWithToken, endpoint, email, token);
}

Stream<OnboardProcessSigninData> ApiEndpointCalls::signup(const ApiEndpoint& endpoint, const SignupParams& params)
{
    return CoreCalls::stream<OnboardProcessSigninData>(fn::ApiEndpoint_signup, endpoint, params);
}

} // namespace mervanta
