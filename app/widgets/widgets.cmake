# The shared widgets and the shell's view states in the application library
# and its QML module: included by app/CMakeLists.txt once the library and
# its module exist.
target_sources(app PRIVATE
  ui/page_storage.cpp ui/page_storage.h
  ui/responsive_shell_state.cpp ui/responsive_shell_state.h
  widgets/action_result_state.h
  widgets/contact_avatar_style.cpp widgets/contact_avatar_style.h
  widgets/dashboard_selection.cpp widgets/dashboard_selection.h
  widgets/dashboard_selection_slot.h
  widgets/modal_manager.cpp widgets/modal_manager.h
  widgets/show_action_results.cpp widgets/show_action_results.h
  widgets/top_bar_state.cpp widgets/top_bar_state.h
  widgets/user_list_item_state.cpp widgets/user_list_item_state.h
  widgets/view_event_log.cpp widgets/view_event_log.h)

qt_target_qml_sources(app
  QML_FILES
    call/CallBanner.qml
    ui/ShellAddButton.qml
    ui/ShellNavigationBar.qml
    widgets/qml/ActionIcon.qml
    widgets/qml/ActionResultSheetHost.qml
    widgets/qml/AdaptiveScaffold.qml
    widgets/qml/CheckBoxWidget.qml
    widgets/qml/ConfirmationDialog.qml
    widgets/qml/ContactAvatar.qml
    widgets/qml/ContactAvatarRaw.qml
    widgets/qml/ContactAvatarView.qml
    widgets/qml/ContactListCheckBox.qml
    widgets/qml/CopyableValue.qml
    widgets/qml/CustomCheckBox.qml
    widgets/qml/DashboardSearchBar.qml
    widgets/qml/ExportConfirmationHost.qml
    widgets/qml/DashboardSelectionAction.qml
    widgets/qml/DashboardSelectionBar.qml
    widgets/qml/DashboardSelectionOverlay.qml
    widgets/qml/LoadingOverlay.qml
    widgets/qml/NothingPage.qml
    widgets/qml/OstrigBackground.qml
    widgets/qml/ProfileDetails.qml
    widgets/qml/ProfileImageEntry.qml
    widgets/qml/SelectedAvatar.qml
    widgets/qml/SpringLoadArea.qml
    widgets/qml/SwitchWidget.qml
    widgets/qml/TextEntry.qml
    widgets/qml/ToggleWidget.qml
    widgets/qml/TopBar.qml
    widgets/qml/TopBarAction.qml
    widgets/qml/TopBarInfoPanel.qml
    widgets/qml/WidgetIcon.qml)

target_include_directories(app PRIVATE widgets)

# The widgets' line icons, served from "qrc:/widgets/icons/...".
file(GLOB widget_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/widgets/icons/*.svg)
qt_add_resources(app widget_icons PREFIX "/" FILES ${widget_icons})
