# The spin edit and the needle gauge: widgets of their own, no pixel logic.
add_library(platform_controls STATIC
  ${CMAKE_CURRENT_LIST_DIR}/spin_edit.h
  ${CMAKE_CURRENT_LIST_DIR}/spin_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/needle_gauge.h
  ${CMAKE_CURRENT_LIST_DIR}/needle_gauge.cpp
)
target_include_directories(platform_controls PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_controls PUBLIC Qt6::Widgets)
