# The update service's build settings: the update server and the key that
# signs its manifests belong to whoever publishes releases. Only a build given
# both carries a version and checks for updates; the default build carries
# none ("ontwikkelversie"). Nothing of this is read from the environment.
set(FOLVANE_UPDATE_SERVER "" CACHE STRING "HTTPS origin of the update server (\"/releases/latest.json\" is appended)")
set(FOLVANE_UPDATE_KEY "" CACHE STRING "Ed25519 public key of the release manifests, 44 base64 characters")

set(folvane_update_settings_defs)
if(FOLVANE_UPDATE_SERVER OR FOLVANE_UPDATE_KEY)
  if(NOT FOLVANE_UPDATE_SERVER MATCHES "^https://[A-Za-z0-9.:-]+$")
    message(FATAL_ERROR "FOLVANE_UPDATE_SERVER must be an HTTPS origin such as https://updates.example.org")
  endif()
  string(LENGTH "${FOLVANE_UPDATE_KEY}" folvane_update_key_length)
  if(NOT folvane_update_key_length EQUAL 44 OR NOT FOLVANE_UPDATE_KEY MATCHES "^[A-Za-z0-9+/]+=$")
    message(FATAL_ERROR "FOLVANE_UPDATE_KEY must be 44 base64 characters (a 32-byte Ed25519 public key)")
  endif()
  list(APPEND folvane_update_settings_defs
    FOLVANE_UPDATE_SERVER="${FOLVANE_UPDATE_SERVER}" FOLVANE_UPDATE_KEY="${FOLVANE_UPDATE_KEY}"
    FOLVANE_UPDATE_VERSION="0.1.6" FOLVANE_UPDATE_BUILD=7)
endif()
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/core/updates/compiled_update_settings.cpp
  PROPERTIES COMPILE_DEFINITIONS "${folvane_update_settings_defs}")

# The update tests run a small program on the real installer start and exit
# path.
if(TARGET folvane_app_updates_tests)
  add_executable(folvane_update_exit_probe ${CMAKE_CURRENT_SOURCE_DIR}/tests/updates/probe/update_exit_probe.cpp)
  target_link_libraries(folvane_update_exit_probe PRIVATE folvane_app_core)
  add_dependencies(folvane_app_updates_tests folvane_update_exit_probe)
  target_compile_definitions(folvane_app_updates_tests PRIVATE
    FOLVANE_UPDATE_EXIT_PROBE="$<TARGET_FILE:folvane_update_exit_probe>")
endif()
