# The picture loader and the QImage surface adapter: QtGui only, so loading
# works and is tested without any window or display.
add_library(platform_image STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp_pixel_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copy_rect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphic_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icon_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metafile_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_extension.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_image_decode.cpp
)
target_include_directories(platform_image PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_image PUBLIC Qt6::Gui tile)
