# Chats: the conversations dashboard (dashboard/) and the chat screen with
# its rows, bubbles and input bar (chat/). Part of the `app` library and its
# QML module; included by app/CMakeLists.txt once `app` exists.

# The conversations dashboard: list model, row cache and view state.
target_sources(app PRIVATE
  chats/dashboard/conversation_list_model.cpp chats/dashboard/conversation_list_model.h
  chats/dashboard/conversation_list_source.cpp chats/dashboard/conversation_list_source.h
  chats/dashboard/conversation_row.cpp chats/dashboard/conversation_row.h
  chats/dashboard/conversations_dashboard_state.cpp chats/dashboard/conversations_dashboard_state.h)
target_include_directories(app PRIVATE chats/dashboard)
qt_target_qml_sources(app
  QML_FILES
    chats/dashboard/qml/ConversationListItem.qml
    chats/dashboard/qml/ConversationsDashboard.qml
    chats/dashboard/qml/NotificationPill.qml)

# The chat screen.
target_sources(app PRIVATE
  chats/chat/chat_input_state.cpp chats/chat/chat_input_state.h
  chats/chat/chat_message_model.cpp chats/chat/chat_message_model.h
  chats/chat/chat_row.cpp chats/chat/chat_row.h
  chats/chat/chat_screen_state.cpp chats/chat/chat_screen_state.h
  chats/chat/chat_text_content.cpp chats/chat/chat_text_content.h
  chats/chat/chat_url_matcher.cpp chats/chat/chat_url_matcher.h)
target_include_directories(app PRIVATE chats/chat)

qt_target_qml_sources(app
  QML_FILES
    chats/chat/qml/BubbleShape.qml
    chats/chat/qml/ChatBubbleColors.qml
    chats/chat/qml/ChatDeletedBubble.qml
    chats/chat/qml/ChatIcon.qml
    chats/chat/qml/ChatInputBar.qml
    chats/chat/qml/ChatKeyNotice.qml
    chats/chat/qml/ChatMessageRow.qml
    chats/chat/qml/ChatScreen.qml
    chats/chat/qml/ChatStandInBubble.qml
    chats/chat/qml/ChatTextBubble.qml
    chats/chat/qml/CryptoBanner.qml
    chats/chat/qml/ForwardedLabel.qml
    chats/chat/qml/ReactionSummary.qml
    chats/chat/qml/ReplyCapsule.qml
    chats/chat/qml/ScrollDownButton.qml
    chats/chat/qml/SwipeToReply.qml)

# The chat's line icons, served from "qrc:/chats/icons/...".
qt_add_resources(app chats_icons PREFIX "/chats/icons" BASE chats/chat/icons FILES
  chats/chat/icons/arrow_downward.svg chats/chat/icons/block.svg chats/chat/icons/expand_less.svg
  chats/chat/icons/expand_more.svg chats/chat/icons/lock.svg chats/chat/icons/mood.svg chats/chat/icons/send.svg
  chats/chat/icons/shortcut.svg)

# Pasted pictures are staged and contacts shared through the session services.
target_link_libraries(app PRIVATE app_services)

# The routes chats adds.
target_sources(app PRIVATE chats/chat_routes.cpp chats/chat_routes.h)
