# Run by `cmake --install`: writes the connection test program's desktop file
# with the program's installed path, which is known only now (the prefix may
# be given at install time), and records it in the install manifest.
set(program "${CMAKE_INSTALL_PREFIX}/${ZYVO_FAMILY_BIN}/MivoraConnectionTest")
# The Exec line quotes the path; these characters would need escaping in it.
if(program MATCHES "[\"`$\\\\%]")
  message(FATAL_ERROR "The installation prefix ${CMAKE_INSTALL_PREFIX} holds a character (\" ` $ \\ %) "
                      "that a desktop file's Exec line cannot take unescaped")
endif()
set(desktop_file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/mivora-connection-test.desktop")
message(STATUS "Installing: ${desktop_file}")
configure_file("${ZYVO_DESKTOP_TEMPLATE}" "${desktop_file}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${desktop_file}")
