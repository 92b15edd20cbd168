# The auto-correct page: the user's replacement table, searched, added to,
# edited and emptied. Part of the `app` library and its QML module; included
# by app/CMakeLists.txt once `app` exists.
target_sources(app PRIVATE
  screens/settings/auto_correct_dialog_state.cpp screens/settings/auto_correct_dialog_state.h
  screens/settings/auto_correct_state.cpp screens/settings/auto_correct_state.h)
target_include_directories(app PRIVATE screens/settings)

qt_target_qml_sources(app
  QML_FILES
    screens/settings/AutoCorrect.qml
    screens/settings/AutoCorrectDialog.qml)
