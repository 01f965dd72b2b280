# The Linux package schools install with the system's package tool: `cpack` in the build folder
# writes tav-cbt_<version>_amd64.deb (CPack's DEB generator). It holds the executable, the
# desktop entry, the icon in the hicolor sizes (made at build time from the UI's logo), the
# AppStream metadata, the manual page and the Debian copyright and changelog; its dependencies are
# read from what the executable links (dpkg-shlibdeps). Included from the host's CMakeLists.txt.

set(CBT_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CBT_APP_ID velbo.tervanmirel.cbt)
set(CBT_PACKAGING_OUT ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(CBT_ICON_SOURCE ${CMAKE_SOURCE_DIR}/ui/assets/logo.png)
# The logo is drawn at 192 pixels: every size up to it, none above (a scaled-up icon is blurred).
set(CBT_ICON_SIZES 16 22 24 32 48 64 128 192)

find_program(CBT_IMAGEMAGICK NAMES convert-im6.q16 magick convert)
find_program(CBT_GZIP gzip REQUIRED)
if(NOT CBT_IMAGEMAGICK)
  message(WARNING "No Linux package: ImageMagick (Debian package imagemagick), which makes its icons, is not installed")
  return()
endif()

set(packaging_outputs)
foreach(size IN LISTS CBT_ICON_SIZES)
  set(icon ${CBT_PACKAGING_OUT}/icons/${size}x${size}/${CBT_APP_ID}.png)
  # No time stamps or other metadata, so the same logo always gives the same package.
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CBT_PACKAGING_OUT}/icons/${size}x${size}
    COMMAND ${CBT_IMAGEMAGICK} ${CBT_ICON_SOURCE} -strip -filter Lanczos -resize ${size}x${size} -depth 8
      -define png:exclude-chunks=date,time PNG32:${icon}
    DEPENDS ${CBT_ICON_SOURCE}
    VERBATIM)
  list(APPEND packaging_outputs ${icon})
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian keeps manual pages and changelogs compressed, without a name or time in the header.
foreach(pair "tav-cbt.1;man1/tav-cbt.1.gz" "changelog;doc/changelog.gz")
  list(GET pair 0 source)
  list(GET pair 1 target)
  set(output ${CBT_PACKAGING_OUT}/${target})
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${CBT_GZIP} ${CBT_PACKAGING_DIR}/${source} ${output}
    DEPENDS ${CBT_PACKAGING_DIR}/${source}
    VERBATIM)
  list(APPEND packaging_outputs ${output})
endforeach()
add_custom_target(cbt_packaging_files ALL DEPENDS ${packaging_outputs})

# Packing installs only what the package holds: the executable and the files above, built
# beforehand (`--target tav-cbt cbt_packaging_files`), not every test and benchmark of the build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON CACHE BOOL "Install without building every target first")

install(TARGETS tav-cbt RUNTIME DESTINATION bin)
install(FILES ${CBT_PACKAGING_DIR}/${CBT_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CBT_PACKAGING_DIR}/${CBT_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CBT_PACKAGING_OUT}/man1/tav-cbt.1.gz DESTINATION share/man/man1)
install(FILES ${CBT_PACKAGING_DIR}/copyright ${CBT_PACKAGING_OUT}/doc/changelog.gz DESTINATION share/doc/${CBT_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${CBT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${CBT_APP_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_CONTACT "TAV CBT maintainers <maintainers@tervanmirel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for computer-based school exams")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Folders 0755 and files 0644 whatever the builder's umask; the executable keeps 0755.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Students sign in with a student ID and password, or a one-time exam code,
and sit the papers their school has scheduled in one full-screen window:
objective and written questions with mathematical notation, a countdown
clock, a calculator and a notes pad, with answers saved to the school's
exam server as they are given.")
include(CPack)
