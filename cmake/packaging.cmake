# Packages made by `cpack` in the build folder: a .deb on Debian and its
# kin, a ZIP for Windows. Both hold what `cmake --install` puts in place.

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the vantrel and osklet authors")
set(TOOLS_PACKAGE_MAINTAINER
  "the vantrel and osklet authors <maintainers@palovex.invalid>"
  CACHE STRING "Name and e-mail address for the packages' maintainer field")
set(CPACK_PACKAGE_CONTACT ${TOOLS_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
# Names every program the package carries: a test holds it to that.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "vantrel writes the text of a new GUI functor class for the PALOVEX"
  "class library from three names. osklet reads an Eiffel source text on"
  "standard input and reports every misplaced run of tabs and every double"
  "space before a comment, one line per fault, in a form that editors can"
  "jump to. osklet-files checks files and whole trees by the same rules,"
  "in parallel, naming the file in each line, for CI, hooks and editors."
  "osklet-lsp is a language server with the same check, for every editor"
  "that speaks the Language Server Protocol. Files for vim, Neovim, Emacs,"
  "a git hook and GitHub Actions come with them.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${TOOLS_ZIP_FOLDER})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOOLS_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # dpkg-shlibdeps (from dpkg-dev) finds the exact library versions; a
  # machine without it gets the libraries the tools link with by name.
  tools_package_program(TOOLS_DPKG_SHLIBDEPS dpkg-dev dpkg-shlibdeps)
  if(TOOLS_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
  endif()
endif()

include(CPack)
