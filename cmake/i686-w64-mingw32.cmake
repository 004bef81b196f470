# Cross build for 32-bit Windows with MinGW-w64:
#   cmake -S . -B build-win32 \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_PROCESSOR x86)
set(toolchain_prefix i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Every processor that runs a supported 32-bit Windows has SSE2, which the
# compiler does not assume for i686 by itself: with it the checker takes
# 64 bytes at a time instead of 8.
set(CMAKE_C_FLAGS_INIT "-msse2")
set(CMAKE_CXX_FLAGS_INIT "-msse2")

# Room for 4 GiB of addresses where the system has it (a 32-bit program on
# 64-bit Windows, or under Wine) instead of 2: the code keeps no pointer in
# a signed integer.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--large-address-aware")
