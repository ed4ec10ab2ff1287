# The window services: application object, handler dispatch, image control,
# file dialogs, clipboard, fonts.
add_library(platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/abort_error.h
  ${CMAKE_CURRENT_LIST_DIR}/application.h
  ${CMAKE_CURRENT_LIST_DIR}/application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/handler_dispatch.h
  ${CMAKE_CURRENT_LIST_DIR}/handler_dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_text.h
  ${CMAKE_CURRENT_LIST_DIR}/error_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_control.h
  ${CMAKE_CURRENT_LIST_DIR}/image_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_canvas.h
  ${CMAKE_CURRENT_LIST_DIR}/image_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/file_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clipboard.h
  ${CMAKE_CURRENT_LIST_DIR}/clipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts.h
  ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outer_frame.h
  ${CMAKE_CURRENT_LIST_DIR}/outer_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wait_cursor.h
  ${CMAKE_CURRENT_LIST_DIR}/wait_cursor.cpp
)
target_include_directories(platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform PUBLIC Qt6::Widgets platform_image platform_controls tile)
