# Cross-compiles Quenvara for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model,
# which std::thread needs) against a Windows kit: Qt 5, libcurl, nlohmann-json and the
# single-header cpp-httplib built for Windows (scripts/build-windows-kit.sh makes one).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=packaging/windows/toolchain.cmake \
#         -DQUENVARA_WINDOWS_KIT=/path/to/quenvara-windows-kit
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT QUENVARA_WINDOWS_KIT AND DEFINED ENV{QUENVARA_WINDOWS_KIT})
    set(QUENVARA_WINDOWS_KIT "$ENV{QUENVARA_WINDOWS_KIT}")
endif()
if(NOT IS_DIRECTORY "${QUENVARA_WINDOWS_KIT}/qt5")
    message(FATAL_ERROR "Set QUENVARA_WINDOWS_KIT to the unpacked Windows kit (the folder holding qt5/)")
endif()
# try_compile projects read this file again and need the kit too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENVARA_WINDOWS_KIT)

set(CMAKE_FIND_ROOT_PATH "${QUENVARA_WINDOWS_KIT}/qt5" "${QUENVARA_WINDOWS_KIT}/curl" "${QUENVARA_WINDOWS_KIT}/nlohmann"
                         "${QUENVARA_WINDOWS_KIT}/httplib" "${QUENVARA_WINDOWS_KIT}/phonenumber"
                         "${QUENVARA_WINDOWS_KIT}/xlsxwriter" "${QUENVARA_WINDOWS_KIT}/zip" /usr/x86_64-w64-mingw32)
set(CMAKE_PREFIX_PATH "${QUENVARA_WINDOWS_KIT}/qt5" "${QUENVARA_WINDOWS_KIT}/nlohmann"
                      "${QUENVARA_WINDOWS_KIT}/phonenumber" "${QUENVARA_WINDOWS_KIT}/xlsxwriter"
                      "${QUENVARA_WINDOWS_KIT}/zip")
# Host tools (moc, uic, rcc) are Linux programs; libraries, headers and packages come from the kit.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Where the DLLs a program built here needs are found, for packaging and for running under Wine.
set(QUENVARA_WINDOWS_RUNTIME_DIRS "${QUENVARA_WINDOWS_KIT}/qt5/bin" "${QUENVARA_WINDOWS_KIT}/curl/bin"
                                  "${QUENVARA_WINDOWS_KIT}/mingw/bin")
