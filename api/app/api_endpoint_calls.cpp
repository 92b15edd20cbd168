#include "api/app/api_endpoint_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<OnboardProcessVoid> ApiEndpointCalls::resetPassword(const ApiEndpoint& endpoint, const QString& username)
{
    return CoreCalls::stream<OnboardProcessVoid>(1, endpoint, username);
}

Stream<OnboardProcessSigninData> ApiEndpointCalls::signin(const ApiEndpoint& endpoint, const QString& username,
                                                          const QString& password)
{
    return CoreCalls::stream<OnboardProcessSigninData>(2, endpoint, username, password);
}

Stream<OnboardProcessSigninData> ApiEndpointCalls::signinWithToken(const ApiEndpoint& endpoint, const QString& email,
                                                                   const QString& token)
{
    return CoreCalls::stream<OnboardProcessSigninData>(3, endpoint, email, token);
}

Stream<OnboardProcessSigninData> ApiEndpointCalls::signup(const ApiEndpoint& endpoint, const SignupParams& params)
{
    return CoreCalls::stream<OnboardProcessSigninData>(4, endpoint, params);
}

} // namespace mervanta
