# The PIN lock: the lock page, the set-up of the PIN and the kill code, the
# PIN lock settings and the lock time-out dialog. Part of the `app` library
# and its QML module; included by app/CMakeLists.txt once `app` exists.
target_sources(app PRIVATE
  pinlock/lockout_dialog_state.cpp pinlock/lockout_dialog_state.h
  pinlock/pin_entry_state.cpp pinlock/pin_entry_state.h
  pinlock/pin_lock_backend.h
  pinlock/pin_lock_screen_state.cpp pinlock/pin_lock_screen_state.h
  pinlock/pin_lock_settings_state.cpp pinlock/pin_lock_settings_state.h
  pinlock/pin_lock_setup_extra.h
  pinlock/pin_lock_setup_state.cpp pinlock/pin_lock_setup_state.h
  pinlock/service_pin_lock_backend.cpp pinlock/service_pin_lock_backend.h)
target_include_directories(app PRIVATE pinlock)

qt_target_qml_sources(app
  QML_FILES
    pinlock/qml/LockoutDialog.qml
    pinlock/qml/PinEntryField.qml
    pinlock/qml/PinLockScreen.qml
    pinlock/qml/PinLockSettings.qml
    pinlock/qml/PinLockSetup.qml
    pinlock/qml/PinPad.qml)

# The pages' own line icons, served from "qrc:/pinlock/icons/...".
qt_add_resources(app pinlock_icons PREFIX "/" FILES
  pinlock/icons/backspace.svg pinlock/icons/eye.svg pinlock/icons/eye_off.svg)
