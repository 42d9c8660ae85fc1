# The application's C++ side: the bridge to the core and the services behind
# the screens, as the static library `folvane_app_core`, and its tests.
file(GLOB_RECURSE FOLVANE_APP_CORE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/bridge/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bridge/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/core/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/core/*.h)
add_library(folvane_app_core STATIC ${FOLVANE_APP_CORE_SOURCES})
set_target_properties(folvane_app_core PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
target_include_directories(folvane_app_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(folvane_app_core PUBLIC
  Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::Concurrent Qt6::Network folvane_wire)

# Every folder under tests/ (but support/) is one test executable.
add_library(folvane_app_test_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/gui_test_main.cpp)
target_include_directories(folvane_app_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(folvane_app_test_support PUBLIC folvane_app_core Qt6::Test GTest::gtest GTest::gmock)
file(GLOB app_test_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*)
foreach(dir ${app_test_dirs})
  get_filename_component(name ${dir} NAME)
  if(NOT IS_DIRECTORY ${dir} OR name STREQUAL "support")
    continue()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    continue()
  endif()
  add_executable(folvane_app_${name}_tests ${sources})
  set_target_properties(folvane_app_${name}_tests PROPERTIES AUTOMOC ON)
  target_link_libraries(folvane_app_${name}_tests PRIVATE folvane_app_test_support)
  gtest_discover_tests(folvane_app_${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
