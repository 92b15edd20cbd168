# The device permissions: the platform's permission service (with the
# implementation of this platform and a fake for tests), the permission rows
# and list, and the permission pages of onboarding with their warning. Part
# of the `app` library and its QML module; included by app/CMakeLists.txt
# once `app` exists.
target_sources(app PRIVATE
  permissions/device_permission.cpp permissions/device_permission.h
  permissions/device_permissions.cpp permissions/device_permissions.h
  permissions/fake_device_permissions.cpp permissions/fake_device_permissions.h
  permissions/linux_device_permissions.cpp permissions/linux_device_permissions.h
  permissions/permission_pages.cpp permissions/permission_pages.h
  permissions/permission_request_item_state.cpp permissions/permission_request_item_state.h
  permissions/permission_request_list_state.cpp permissions/permission_request_list_state.h
  permissions/permission_request_warning_state.cpp permissions/permission_request_warning_state.h
  permissions/permission_requests_state.cpp permissions/permission_requests_state.h
  permissions/win32_device_permissions.cpp permissions/win32_device_permissions.h
  permissions/windows_device_permissions.cpp permissions/windows_device_permissions.h)
target_include_directories(app PRIVATE permissions)

qt_target_qml_sources(app
  QML_FILES
    permissions/qml/PermissionRequestItem.qml
    permissions/qml/PermissionRequestList.qml
    permissions/qml/PermissionRequestReason.qml
    permissions/qml/PermissionRequests.qml
    permissions/qml/PermissionRequestWarning.qml)
