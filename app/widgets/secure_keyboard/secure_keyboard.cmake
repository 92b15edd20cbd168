# The secure keyboard's host, panel, touch handling, onboarding wrapper and
# settings pages. Part of the `app` library and its QML module; included by
# app/CMakeLists.txt once `app` exists.
target_sources(app PRIVATE
  widgets/secure_keyboard/secure_keyboard_gestures.cpp widgets/secure_keyboard/secure_keyboard_gestures.h
  widgets/secure_keyboard/secure_keyboard_rows.cpp widgets/secure_keyboard/secure_keyboard_rows.h
  widgets/secure_keyboard/secure_keyboard_settings_state.cpp widgets/secure_keyboard/secure_keyboard_settings_state.h
  widgets/secure_keyboard/secure_keyboard_host_state.cpp widgets/secure_keyboard/secure_keyboard_host_state.h
  widgets/secure_keyboard/secure_keyboard_controller_source.cpp widgets/secure_keyboard/secure_keyboard_controller_source.h
  widgets/secure_keyboard/secure_keyboard_metrics.h
  widgets/secure_keyboard/secure_keyboard_onboarding_state.cpp widgets/secure_keyboard/secure_keyboard_onboarding_state.h
  widgets/secure_keyboard/secure_keyboard_panel_source.h
  widgets/secure_keyboard/secure_keyboard_state.cpp widgets/secure_keyboard/secure_keyboard_state.h)
target_include_directories(app PRIVATE widgets/secure_keyboard)

qt_target_qml_sources(app
  QML_FILES
    widgets/secure_keyboard/qml/SecureKeyboard.qml
    widgets/secure_keyboard/qml/SecureKeyboardDirection.qml
    widgets/secure_keyboard/qml/SecureKeyboardAvailableLanguagesDialog.qml
    widgets/secure_keyboard/qml/SecureKeyboardHost.qml
    widgets/secure_keyboard/qml/SecureKeyboardLanguageDialog.qml
    widgets/secure_keyboard/qml/SecureKeyboardLanguageDialogFrame.qml
    widgets/secure_keyboard/qml/SecureKeyboardSettings.qml)

