# Contacts: the QR card text, the contact dashboard and picker with their
# list model, adding contacts by name and by QR code, the QR card dialog,
# and the profile header and contact profile. Part of the `app` library and
# its QML module; included by app/CMakeLists.txt once `app` exists.
target_sources(app PRIVATE
  contacts/engine/contact_qr_payload.cpp contacts/engine/contact_qr_payload.h
  contacts/engine/contact_summary.cpp contacts/engine/contact_summary.h
  contacts/engine/qr_code_matrix.cpp contacts/engine/qr_code_matrix.h
  contacts/engine/signed_in_messaging.h
  contacts/engine/qr_frame_decoder.cpp contacts/engine/qr_frame_decoder.h
  contacts/models/contact_list_model.cpp contacts/models/contact_list_model.h
  contacts/models/contact_row_source.cpp contacts/models/contact_row_source.h
  contacts/states/add_contact_qr_confirmation_state.cpp contacts/states/add_contact_qr_confirmation_state.h
  contacts/states/add_contact_screen_state.cpp contacts/states/add_contact_screen_state.h
  contacts/states/add_contact_qr_state.cpp contacts/states/add_contact_qr_state.h
  contacts/states/add_contact_state.cpp contacts/states/add_contact_state.h
  contacts/states/contact_card_qr_state.cpp contacts/states/contact_card_qr_state.h
  contacts/states/contact_dashboard_state.cpp contacts/states/contact_dashboard_state.h
  contacts/states/contact_profile_state.cpp contacts/states/contact_profile_state.h
  contacts/states/contact_row_state.cpp contacts/states/contact_row_state.h
  contacts/states/profile_info_state.cpp contacts/states/profile_info_state.h
  contacts/states/profile_page_state.cpp contacts/states/profile_page_state.h
  contacts/states/qr_code_item.cpp contacts/states/qr_code_item.h
  contacts/states/select_participants_state.cpp contacts/states/select_participants_state.h
  contacts/states/user_avatar_state.cpp contacts/states/user_avatar_state.h)
# The QML type registration includes the headers by their file names.
target_include_directories(app PRIVATE contacts/states contacts/models)

qt_target_qml_sources(app
  QML_FILES
    contacts/qml/AddContact.qml
    contacts/qml/AddContactQr.qml
    contacts/qml/AddContactQrConfirmationDialog.qml
    contacts/qml/ContactCardQrDialog.qml
    contacts/qml/ContactDashboard.qml
    contacts/qml/ContactListRow.qml
    contacts/qml/ContactProfile.qml
    contacts/qml/ContactsIcon.qml
    contacts/qml/ContactsPage.qml
    contacts/qml/ProfileCryptoLevelBadge.qml
    contacts/qml/ProfileDetailsPanel.qml
    contacts/qml/ProfileHeaderAction.qml
    contacts/qml/ProfileInfo.qml
    contacts/qml/ProfilePage.qml
    contacts/qml/ProfileSpace.qml
    contacts/qml/SelectParticipants.qml
    contacts/qml/UserAvatar.qml)

# The contact screens' line icons, served from "qrc:/contacts/icons/...".
file(GLOB contacts_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/contacts/icons/*.svg)
qt_add_resources(app contacts_icons PREFIX "/" FILES ${contacts_icons})

# QR codes: zxing-cpp reads the scanner's frames, libqrencode draws the card.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MERVANTA_QRENCODE REQUIRED IMPORTED_TARGET GLOBAL libqrencode)
find_package(ZXing REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
target_link_libraries(app PUBLIC Qt6::Multimedia PkgConfig::MERVANTA_QRENCODE PRIVATE ZXing::ZXing app_services)

# The routes contacts adds.
target_sources(app PRIVATE contacts/contact_routes.cpp contacts/contact_routes.h)
