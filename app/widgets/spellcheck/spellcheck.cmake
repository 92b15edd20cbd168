# The spell-check text field with its controllers and input formatters for
# views. Part of the `app` library and its QML module; included by
# app/CMakeLists.txt once `app` exists.
target_sources(app PRIVATE
  widgets/spellcheck/input_formatter_object.h
  widgets/spellcheck/spell_check_controller.cpp widgets/spellcheck/spell_check_controller.h
  widgets/spellcheck/spell_check_field_state.cpp widgets/spellcheck/spell_check_field_state.h
  widgets/spellcheck/text_editing_controller.cpp widgets/spellcheck/text_editing_controller.h)
target_include_directories(app PRIVATE widgets/spellcheck)

qt_target_qml_sources(app
  QML_FILES
    widgets/spellcheck/SpellCheckTextField.qml)
