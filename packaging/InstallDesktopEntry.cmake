# Runs at install time and writes quenvara.desktop into QUENVARA_BINARY_DIR, for the install rule
# after it. Done then rather than at configure time so that the paths follow the prefix that
# cmake --install --prefix gives. Set before this runs: QUENVARA_SOURCE_DIR, QUENVARA_BINARY_DIR,
# QUENVARA_BINDIR and QUENVARA_DATADIR (as GNUInstallDirs has them, usually relative).

foreach(dir QUENVARA_BINDIR QUENVARA_DATADIR)
    if(NOT IS_ABSOLUTE "${${dir}}")
        set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
    endif()
endforeach()

# Exec is one quoted argument: inside the quotes ", `, $ and \ are escaped, and the string
# escape doubles each backslash again; % is a field code unless doubled.
set(exec "${QUENVARA_BINDIR}/quenvara")
string(REPLACE "\\" "\\\\\\\\" exec "${exec}")
string(REPLACE "\"" "\\\\\"" exec "${exec}")
string(REPLACE "`" "\\\\`" exec "${exec}")
string(REPLACE "$" "\\\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(QUENVARA_EXEC "\"${exec}\"")

# The program reads icon.png from its working directory: start it in the folder holding it.
set(QUENVARA_ICON_FOLDER "${QUENVARA_DATADIR}/quenvara")
string(REPLACE "\\" "\\\\" QUENVARA_ICON_FOLDER "${QUENVARA_ICON_FOLDER}")

configure_file("${QUENVARA_SOURCE_DIR}/packaging/quenvara.desktop.in" "${QUENVARA_BINARY_DIR}/quenvara.desktop"
               @ONLY)
