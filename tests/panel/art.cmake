# Compiled-in pictures: every resource decodes with its size and format.
if(TARGET zenir_resources)
  zenir_add_test(art_tests ${CMAKE_CURRENT_LIST_DIR}/art_test.cpp)
  target_link_libraries(art_tests PRIVATE zenir_panel zenir_resources Qt6::Gui)
endif()
