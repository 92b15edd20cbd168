# Onboarding: the terms of use, sign-in, password reset, sign-up steps, the
# user-name formatter and the field validators. Part of the `app` library and
# its QML module; included by app/CMakeLists.txt once `app` exists.

# Deployment settings of onboarding (the default server address is
# MERVANTA_DEFAULT_API_URL, shared with the core library's configuration).
set(MERVANTA_WEB_HOST "www.mervanta.example" CACHE STRING
    "Host of the maker's web site; its \"/legal/terms/\" page holds the terms of use")
set(MERVANTA_GOOGLE_CLIENT_ID "" CACHE STRING
    "OAuth client identifier for registering with a Google account; empty: that choice is unavailable")

target_sources(app PRIVATE
  onboarding/alias_availability_checker.cpp onboarding/alias_availability_checker.h
  onboarding/google_sign_in.cpp onboarding/google_sign_in.h
  onboarding/licensing_agreement_state.cpp onboarding/licensing_agreement_state.h
  onboarding/onboarding_catalogue.cpp onboarding/onboarding_catalogue.h
  onboarding/onboarding_page_state.cpp onboarding/onboarding_page_state.h
  onboarding/sign_in_state.cpp onboarding/sign_in_state.h
  onboarding/sign_up_choice_state.cpp onboarding/sign_up_choice_state.h
  onboarding/sign_up_email_state.cpp onboarding/sign_up_email_state.h
  onboarding/sign_up_name_state.cpp onboarding/sign_up_name_state.h
  onboarding/sign_up_password_state.cpp onboarding/sign_up_password_state.h
  onboarding/sign_up_username_state.cpp onboarding/sign_up_username_state.h
  onboarding/username_input_formatter.cpp onboarding/username_input_formatter.h
  onboarding/validator.cpp onboarding/validator.h)
target_include_directories(app PRIVATE onboarding)
set_source_files_properties(onboarding/google_sign_in.cpp onboarding/licensing_agreement_state.cpp
  PROPERTIES COMPILE_DEFINITIONS
  "MERVANTA_WEB_HOST=\"${MERVANTA_WEB_HOST}\";MERVANTA_GOOGLE_CLIENT_ID=\"${MERVANTA_GOOGLE_CLIENT_ID}\"")

qt_target_qml_sources(app
  QML_FILES
    onboarding/ContinueButton.qml
    onboarding/CustomTextFormField.qml
    onboarding/LicensingAgreement.qml
    onboarding/OnboardingLinks.qml
    onboarding/OnboardingPage.qml
    onboarding/SecureKeyboardOnboarding.qml
    onboarding/SignIn.qml
    onboarding/SignUpChoice.qml
    onboarding/SignUpEmail.qml
    onboarding/SignUpName.qml
    onboarding/SignUpPassword.qml
    onboarding/SignUpUsername.qml
    onboarding/UsernameDialog.qml)

# The onboarding fields' icons, served from "qrc:/onboarding/icons/...".
qt_add_resources(app onboarding_icons PREFIX "/" FILES
  onboarding/icons/email.svg onboarding/icons/visibility.svg onboarding/icons/visibility_off.svg)
