# The QML module `Folvane`: the screens under ui/, the C++ types of
# folvane_app_core registered for QML (ui/registration/), and the assets.
# Built as a plugin into build/dist/data/Folvane/.
qt6_extract_metatypes(folvane_app_core)

file(GLOB_RECURSE FOLVANE_QML_FILES RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ui/*.qml)
file(GLOB_RECURSE FOLVANE_QML_ASSETS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
  ui/assets/*.png ui/assets/*.svg)
foreach(asset ${FOLVANE_QML_ASSETS})
  string(REGEX REPLACE "^ui/" "" alias ${asset})
  set_source_files_properties(${asset} PROPERTIES QT_RESOURCE_ALIAS ${alias})
endforeach()

qt_add_library(folvane_app_module SHARED)
set_target_properties(folvane_app_module PROPERTIES AUTOMOC ON)
qt_add_qml_module(folvane_app_module
  URI Folvane
  VERSION 1.0
  PLUGIN_TARGET folvane_app_module
  OUTPUT_DIRECTORY ${FOLVANE_DIST}/data/Folvane
  QML_FILES ${FOLVANE_QML_FILES}
  RESOURCES ${FOLVANE_QML_ASSETS}
  SOURCES ui/registration/qml_types.h
    ui/registration/viewer_types.h
    ui/registration/compare_types.h
    ui/registration/account_types.h
    ui/registration/update_types.h
    ui/registration/ocr_types.h
    ui/registration/signing_types.h
  SOURCES ui/registration/tool_types.h
    ui/registration/redaction_types.h
    ui/registration/comment_types.h
    ui/registration/text_types.h
    ui/registration/signature_types.h
  NO_LINT)
target_include_directories(folvane_app_module PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ui/registration)
target_link_libraries(folvane_app_module PRIVATE folvane_app_core Qt6::Quick Qt6::QuickControls2)
target_link_options(folvane_app_module PRIVATE LINKER:-Bsymbolic-functions
  LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/module_exports.map)
set_property(TARGET folvane_app_module APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/module_exports.map)

# The program icons as files, for the window and the desktop entries.
foreach(variant black white a4)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/ui/assets/icon/${variant}.png
                 ${FOLVANE_DIST}/data/icons/folvane-${variant}.png COPYONLY)
endforeach()

# A few smoke tests of the screens with Qt Quick Test, against the built module.
file(GLOB FOLVANE_QML_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qml_tests/tst_*.qml)
if(FOLVANE_QML_TESTS)
  add_executable(folvane_app_qml_tests ${CMAKE_CURRENT_SOURCE_DIR}/qml_tests/qml_test_main.cpp)
  set_target_properties(folvane_app_qml_tests PROPERTIES AUTOMOC ON)
  target_link_libraries(folvane_app_qml_tests PRIVATE Qt6::QuickTest Qt6::Quick Qt6::QuickControls2)
  target_compile_definitions(folvane_app_qml_tests PRIVATE
    QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml_tests"
    FOLVANE_DATA_DIR="${FOLVANE_DIST}/data")
  add_dependencies(folvane_app_qml_tests folvane_app_module)
  add_test(NAME folvane_app_qml_tests COMMAND folvane_app_qml_tests)
  set_tests_properties(folvane_app_qml_tests PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;QT_QUICK_CONTROLS_STYLE=Material;XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/qml_tests_data")
endif()
