# What the packages hold and how CPack makes them: a .zip for Windows, a
# .deb for Linux. Only the two programs and their sample and install texts
# are installed; tests, fuzz targets and benchmarks have no install rules.
set(VELMO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(packaged ${CMAKE_BINARY_DIR}/packaging)

# The .Ini files and the install texts get CR LF, the line ends of the files
# the programs write themselves.
function(velmo_packaged_text source target)
  configure_file(${VELMO_PACKAGING_DIR}/${source} ${packaged}/${target} @ONLY NEWLINE_STYLE CRLF)
endfunction()

set(CPACK_PACKAGE_NAME Velmo)
set(CPACK_PACKAGE_VENDOR Velmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Velmo hot-fix script updater and system information service")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  velmo_packaged_text(Services.Ini Services.Ini)
  velmo_packaged_text(windows/INSTALL.txt INSTALL.txt)
  install(TARGETS ModificarScriptQuiroxPorHF NvSysInfoService RUNTIME DESTINATION .)
  install(FILES ${packaged}/Services.Ini ${packaged}/INSTALL.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  velmo_packaged_text(Services.Ini Services.Ini)
  velmo_packaged_text(DESCRIP.INI DESCRIP.INI)
  configure_file(${VELMO_PACKAGING_DIR}/linux/README ${packaged}/README @ONLY)
  # The unit names the program by this path.
  install(TARGETS ModificarScriptQuiroxPorHF NvSysInfoService RUNTIME DESTINATION lib/velmo)
  install(FILES ${PROJECT_SOURCE_DIR}/deploy/nvsysinfoservice.service
          DESTINATION lib/systemd/system)
  # Where the registry stand-in looks by default (docs/platform.md).
  install(FILES ${VELMO_PACKAGING_DIR}/linux/registry.reg DESTINATION /etc/velmo)
  install(FILES ${packaged}/README DESTINATION share/doc/velmo)
  install(FILES ${packaged}/Services.Ini ${packaged}/DESCRIP.INI
          DESTINATION share/doc/velmo/examples)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_NAME velmo)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmo <packages@velmo.invalid>"
      CACHE STRING "Maintainer field of the Debian package")
  set(CPACK_DEBIAN_PACKAGE_SECTION admin)
  # Debian's long description; the summary above is its first line.
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "The update program installs the hot-fix versions of the SQL scripts of the\n"
      "Velmo database-repair tool; the system information service answers the\n"
      "installation's records over an encrypted channel on the loopback address.")
  # The registry file is the administrator's once installed: an upgrade
  # asks before it replaces a changed one.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${VELMO_PACKAGING_DIR}/linux/conffiles)
  # libc, libstdc++ and libcrypto as the built programs need them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
