# The document session: the application's half of the core bridge
# (app/bridge/) and the session's C++ behind QML (app/core/), as the static
# library `folvane_app_core`; and one test executable per folder of
# app/tests/.

file(GLOB_RECURSE FOLVANE_APP_CORE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/bridge/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bridge/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/core/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/core/*.h)
# The user-presence checks on the message bus are the one part built with
# Qt D-Bus.
set(FOLVANE_APP_PRESENCE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/core/signatures/fprint_presence.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/signatures/polkit_presence.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/signatures/presence_bus.cpp)
list(REMOVE_ITEM FOLVANE_APP_CORE_SOURCES ${FOLVANE_APP_PRESENCE_SOURCES})
add_library(folvane_app_core STATIC ${FOLVANE_APP_CORE_SOURCES})
set_target_properties(folvane_app_core PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC ON)
target_include_directories(folvane_app_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
add_library(folvane_app_presence STATIC ${FOLVANE_APP_PRESENCE_SOURCES})
set_target_properties(folvane_app_presence PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(folvane_app_presence PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(folvane_app_presence PRIVATE Qt6::Core Qt6::Concurrent Qt6::DBus)
target_link_libraries(folvane_app_core PRIVATE folvane_app_presence)
target_link_libraries(folvane_app_core PUBLIC
  folvane_wire
  Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::Concurrent Qt6::Network Qt6::Svg
  ${CMAKE_DL_LIBS})
# The signing-server client reads problem details with their members in order.
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(folvane_app_core PRIVATE nlohmann_json::nlohmann_json)
# The program folder, for tests that load the real core from it (through
# FOLVANE_CORE_DIR); the library itself never uses a built-in path.
target_compile_definitions(folvane_app_core INTERFACE FOLVANE_DIST_DIR="${FOLVANE_DIST}")

# The secure store: AES-256-GCM through OpenSSL, its key in the Secret Service
# through libsecret.
find_package(OpenSSL 3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FOLVANE_LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
target_link_libraries(folvane_app_core PUBLIC OpenSSL::Crypto PRIVATE PkgConfig::FOLVANE_LIBSECRET)
# Downloaded fonts are opened with FreeType before use.
pkg_check_modules(FOLVANE_APP_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(folvane_app_core PRIVATE PkgConfig::FOLVANE_APP_FREETYPE)

# The network services' built-in addresses (empty: not set up in this build).
# Tests point them elsewhere through FOLVANE_TEST_SERVICES only.
set(FOLVANE_SERVICE_AUTHORITY "" CACHE STRING "HTTPS origin of the identity platform")
set(FOLVANE_SERVICE_TENANT "" CACHE STRING "Directory (tenant) id of the maker's directory")
set(FOLVANE_SERVICE_CLIENT_ID "" CACHE STRING "Application (client) id of the app's registration")
set(FOLVANE_SERVICE_API_ID "" CACHE STRING "Application id of the signing API")
set(FOLVANE_SERVICE_MAIL_DOMAIN "" CACHE STRING "Mail domain of the example sign-in address (default bedrijf.nl)")
set(FOLVANE_SIGNING_SERVER "" CACHE STRING "Base address of the signing server")
set(FOLVANE_WEB_FONTS "" CACHE STRING "Base address of the web font service")
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/core/services/service_settings.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  FOLVANE_SERVICE_AUTHORITY="${FOLVANE_SERVICE_AUTHORITY}"
  FOLVANE_SERVICE_TENANT="${FOLVANE_SERVICE_TENANT}"
  FOLVANE_SERVICE_CLIENT_ID="${FOLVANE_SERVICE_CLIENT_ID}"
  FOLVANE_SERVICE_API_ID="${FOLVANE_SERVICE_API_ID}"
  FOLVANE_SERVICE_MAIL_DOMAIN="${FOLVANE_SERVICE_MAIL_DOMAIN}"
  FOLVANE_SIGNING_SERVER="${FOLVANE_SIGNING_SERVER}"
  FOLVANE_WEB_FONTS="${FOLVANE_WEB_FONTS}")

# Every folder app/tests/<name>/ with sources is the test executable
# folvane_app_<name>_tests; a folder whose name ends in "_window" needs a real
# window and runs under xvfb-run. A test that needs no main of its own gets
# GoogleTest's. Tests make their PDF fixtures with qpdf.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FOLVANE_APP_TEST_QPDF REQUIRED IMPORTED_TARGET libqpdf)
file(GLOB FOLVANE_APP_TEST_DIRS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*)
foreach(dir ${FOLVANE_APP_TEST_DIRS})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(name ${dir} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    continue()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  add_executable(folvane_app_${name}_tests ${sources} ${headers})
  set_target_properties(folvane_app_${name}_tests PROPERTIES AUTOMOC ON)
  target_link_options(folvane_app_${name}_tests PRIVATE ${FOLVANE_TEST_LINK_OPTIONS})
  target_include_directories(folvane_app_${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(folvane_app_${name}_tests PRIVATE
    folvane_app_core Qt6::Test GTest::gtest_main GTest::gmock PkgConfig::FOLVANE_APP_TEST_QPDF)
  # qpdf's headers without its deprecated smart pointer.
  target_compile_definitions(folvane_app_${name}_tests PRIVATE POINTERHOLDER_TRANSITION=4)
  # Some tests read the sources (QML, the package list).
  target_compile_definitions(folvane_app_${name}_tests PRIVATE FOLVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Some tests load the real core from the program folder.
  add_dependencies(folvane_app_${name}_tests folvane_core)
  if(name MATCHES "^signature")
    # The fingerprint check's tests play its daemon on a private bus.
    target_link_libraries(folvane_app_${name}_tests PRIVATE Qt6::DBus)
  endif()
  if(name MATCHES "^close_")
    # Sends the window manager's close request over its own X connection.
    pkg_check_modules(FOLVANE_APP_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
    target_link_libraries(folvane_app_${name}_tests PRIVATE PkgConfig::FOLVANE_APP_TEST_XCB)
  endif()
  if(name MATCHES "_core$")
    # Tests of the real core make their PDFs with the core's own fixtures.
    find_package(OpenSSL 3 REQUIRED)
    target_include_directories(folvane_app_${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/core/tests)
    target_link_libraries(folvane_app_${name}_tests PRIVATE OpenSSL::Crypto)
  endif()
  if(name STREQUAL "signature_state_window")
    # Signed files grown by updates, made with the core's signature fixtures.
    find_package(OpenSSL 3 REQUIRED)
    target_include_directories(folvane_app_${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/core/tests)
    target_sources(folvane_app_${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/core/tests/lock/pdf_updates.cpp)
    target_link_libraries(folvane_app_${name}_tests PRIVATE OpenSSL::Crypto)
  endif()
  if(name MATCHES "_window$")
    if(name MATCHES "^gtk_")
      # The desktop's own (GTK's) dialogs: GTK's platform theme, on a
      # private X server and a session bus of their own.
      add_test(NAME folvane_app_${name}_tests
        COMMAND xvfb-run -a -s "-screen 0 1920x1080x24"
                dbus-run-session -- $<TARGET_FILE:folvane_app_${name}_tests>)
      set_tests_properties(folvane_app_${name}_tests PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=xcb;QT_QPA_PLATFORMTHEME=gtk3" TIMEOUT 600)
    else()
      # Tests that need a real window run as one CTest test on a private X server.
      add_test(NAME folvane_app_${name}_tests
        COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:folvane_app_${name}_tests>)
      set_tests_properties(folvane_app_${name}_tests PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 600)
    endif()
    if(name STREQUAL "close_under_load_window")
      # It keeps every core busy itself: run alone, so that no other test
      # waits behind its load.
      # Some twenty programs are started and closed on a loaded machine.
      set_tests_properties(folvane_app_${name}_tests PROPERTIES RUN_SERIAL TRUE TIMEOUT 1800)
    endif()
    # They may drive the built program itself.
    target_compile_definitions(folvane_app_${name}_tests PRIVATE FOLVANE_PROGRAM="${FOLVANE_DIST}/Folvane")
    add_dependencies(folvane_app_${name}_tests Folvane)
  else()
    gtest_discover_tests(folvane_app_${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endforeach()
