# The document session: every source under app/bridge/ and app/core/ in one
# static library, and one test executable per folder under app/tests/.
file(GLOB_RECURSE FOLVANE_APP_CORE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/bridge/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bridge/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/core/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/core/*.h)
add_library(folvane_app_core STATIC ${FOLVANE_APP_CORE_SOURCES})
set_target_properties(folvane_app_core PROPERTIES AUTOMOC ON)
target_include_directories(folvane_app_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(folvane_app_core PUBLIC folvane_wire Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick Qt6::Concurrent)

file(GLOB app_test_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*)
foreach(dir ${app_test_dirs})
  get_filename_component(name ${dir} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT IS_DIRECTORY ${dir} OR NOT sources)
    continue()
  endif()
  add_executable(folvane_app_${name}_tests ${sources})
  set_target_properties(folvane_app_${name}_tests PROPERTIES AUTOMOC ON)
  target_link_libraries(folvane_app_${name}_tests PRIVATE folvane_app_core Qt6::Test GTest::gtest_main GTest::gmock)
  gtest_discover_tests(folvane_app_${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
