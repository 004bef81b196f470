# JSON for the language server and osklet-files' report formats: the
# header-only nlohmann/json of Debian's nlohmann-json3-dev. The headers are
# found on the build machine and shared with the Windows cross builds
# through a folder that holds only them (not all of /usr/include).
# Without them those parts are left out; TOOLS_JSON tells the rest.
tools_package_path(TOOLS_JSON_DIR nlohmann-json3-dev nlohmann/json.hpp)
if(TOOLS_JSON_DIR)
  set(json_include ${PROJECT_BINARY_DIR}/json-include)
  file(MAKE_DIRECTORY ${json_include})
  if(NOT EXISTS ${json_include}/nlohmann)
    file(CREATE_LINK ${TOOLS_JSON_DIR}/nlohmann ${json_include}/nlohmann
         SYMBOLIC)
  endif()
  add_library(json INTERFACE)
  target_include_directories(json SYSTEM INTERFACE ${json_include})
  set(TOOLS_JSON ON)
else()
  message(STATUS "nlohmann/json not found: osklet-lsp and osklet-files' "
                 "report formats are left out (Debian package "
                 "nlohmann-json3-dev)")
  set(TOOLS_JSON OFF)
endif()
