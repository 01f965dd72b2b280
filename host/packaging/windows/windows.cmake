# The Windows build of the host, cross-compiled with mingw-w64 (host/cmake/mingw-w64-x86_64.cmake)
# in a build folder of its own. Included from the host's CMakeLists.txt in place of the Linux build.
# The display-free library is the same source; what differs is the platform folder and the
# libraries' origin (packaging/windows/dependencies.cmake).

set(CBT_WARNINGS -Wall -Wextra)
if(CBT_WARNINGS_AS_ERRORS)
  list(APPEND CBT_WARNINGS -Werror)
endif()
set(CBT_HOST_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(CBT_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})

include(${CBT_WINDOWS_DIR}/dependencies.cmake)

# Unicode Win32 calls, and no min/max macros over std::min and std::max.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)

file(READ src/lib/scripts/bridge.js CBT_BRIDGE_SCRIPT)
file(READ src/lib/scripts/links.js CBT_LINK_SCRIPT)
file(READ src/lib/scripts/page-stopped.html CBT_STOPPED_PAGE)
configure_file(src/lib/HostScripts.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/generated/HostScripts.cpp @ONLY)

# The updater: the same sources as on Linux, with WinHTTP in place of libcurl and the Windows
# shell's "open" in place of the POSIX launcher.
set(update src/lib/update)
set(CBT_WIN_UPDATE_SOURCES
  ${update}/DownloadBuffer.cpp
  ${update}/ExecutableReplacement.cpp
  ${update}/HttpClientCommon.cpp
  ${update}/HttpClientWindows.cpp
  ${update}/Installer.cpp
  ${update}/InstallerCommand.cpp
  ${update}/Minisign.cpp
  ${update}/PackageInstall.cpp
  ${update}/ProgramLauncherWindows.cpp
  ${update}/ReleaseManifest.cpp
  ${update}/SemanticVersion.cpp
  ${update}/TemporaryFolder.cpp
  ${update}/UpdateCheck.cpp
  ${update}/UpdateTarget.cpp
  ${update}/Updater.cpp
  ${update}/ZipExtraction.cpp
  src/lib/windows/WideText.cpp)
add_library(cbt_win_update STATIC ${CBT_WIN_UPDATE_SOURCES})
target_include_directories(cbt_win_update PUBLIC ${update} src/lib)
target_compile_options(cbt_win_update PRIVATE ${CBT_WARNINGS})
target_link_libraries(cbt_win_update PUBLIC cbt_win_json cbt_win_sodium cbt_win_zip winhttp shell32)

# The build's update settings (release endpoint and key, empty by default like on Linux).
set(CBT_UPDATE_ENDPOINT "" CACHE STRING "HTTPS address of the release manifest (latest.json) the host checks")
set(CBT_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 of the release signer's minisign public-key file")
set(CBT_SETTINGS_ENDPOINT "${CBT_UPDATE_ENDPOINT}")
set(CBT_SETTINGS_PUBLIC_KEY "${CBT_UPDATE_PUBLIC_KEY}")
set(CBT_SETTINGS_TRUSTED_PEM "")
set(CBT_SETTINGS_PACKAGE_DATABASE "")
set(CBT_SETTINGS_PACKAGE_NAME "tav-cbt")
set(CBT_SETTINGS_PACKAGE_INSTALL_COMMAND "")
configure_file(${update}/UpdateSettings.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/generated/WindowsUpdateSettings.cpp @ONLY)
add_library(cbt_win_update_settings OBJECT ${CMAKE_CURRENT_BINARY_DIR}/generated/WindowsUpdateSettings.cpp)
target_link_libraries(cbt_win_update_settings PRIVATE cbt_win_update)

add_library(cbt_win_lib STATIC
  src/lib/AnswerFile.cpp
  src/lib/Application.cpp
  src/lib/AssetRequest.cpp
  src/lib/AssetTable.cpp
  src/lib/Bridge.cpp
  src/lib/Brotli.cpp
  src/lib/CommandLine.cpp
  src/lib/ContentType.cpp
  src/lib/Grant.cpp
  src/lib/Identity.cpp
  src/lib/PageRecovery.cpp
  src/lib/Url.cpp
  src/lib/WorkerPool.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/generated/HostScripts.cpp)
target_include_directories(cbt_win_lib PUBLIC src/lib)
target_compile_options(cbt_win_lib PRIVATE ${CBT_WARNINGS})
target_link_libraries(cbt_win_lib PUBLIC cbt_win_brotli cbt_win_json cbt_win_update)

# The packing tool runs on the build machine: compiled with the build machine's own compiler.
find_program(CBT_NATIVE_CXX NAMES c++ g++ REQUIRED)
set(CBT_PACK_TOOL ${CMAKE_CURRENT_BINARY_DIR}/native/cbt-pack-assets)
add_custom_command(OUTPUT ${CBT_PACK_TOOL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/native
  COMMAND ${CBT_NATIVE_CXX} -std=c++20 -O2 ${CBT_HOST_DIR}/tools/pack_assets.cpp -o ${CBT_PACK_TOOL}
    -lbrotlienc -lbrotlicommon
  DEPENDS ${CBT_HOST_DIR}/tools/pack_assets.cpp
  COMMENT "Building the packing tool for the build machine"
  VERBATIM)
add_custom_target(cbt_native_pack_tool DEPENDS ${CBT_PACK_TOOL})

function(cbt_win_packed_assets name folder quality)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_target(${name}_pack
    COMMAND ${CBT_PACK_TOOL} ${folder} ${out} ${quality}
    BYPRODUCTS ${out}/PackedAssets.cpp ${out}/PackedAssets.bin
    DEPENDS cbt_native_pack_tool ${ARGN}
    COMMENT "Packing ${folder}"
    VERBATIM)
  add_library(${name} STATIC ${out}/PackedAssets.cpp)
  add_dependencies(${name} ${name}_pack)
  target_include_directories(${name} PRIVATE ${CBT_HOST_DIR}/src/lib)
  set_source_files_properties(${out}/PackedAssets.cpp PROPERTIES OBJECT_DEPENDS ${out}/PackedAssets.bin)
endfunction()

set(CBT_FIXTURE_DIST ${CBT_HOST_DIR}/tests/fixtures/ui-build)
set(CBT_APP_VERSION "1.0.2" CACHE STRING "The application version")
add_library(cbt_win_app_version OBJECT src/lib/AppVersion.cpp)
target_compile_definitions(cbt_win_app_version PRIVATE CBT_APP_VERSION="${CBT_APP_VERSION}")

# The host executable: the Win32 window and WebView2 over the same library.
option(CBT_BUILD_UI "Build the UI (npm ci + vite build) before packing it" OFF)
set(CBT_UI_DIST "${CMAKE_SOURCE_DIR}/ui/dist" CACHE PATH "UI build output folder packed into the host")
set(CBT_UI_DEPENDS)
if(CBT_BUILD_UI)
  set(ui ${CMAKE_SOURCE_DIR}/ui)
  file(GLOB_RECURSE CBT_UI_SOURCES CONFIGURE_DEPENDS ${ui}/src/* ${ui}/assets/*)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/ui-build.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DUI=${ui} -P ${CBT_HOST_DIR}/tools/build_ui.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${CBT_UI_SOURCES} ${ui}/package.json ${ui}/package-lock.json ${ui}/vite.config.ts
    COMMENT "Building the UI"
    VERBATIM)
  add_custom_target(cbt_ui DEPENDS ${stamp})
  set(CBT_UI_DEPENDS cbt_ui)
elseif(NOT EXISTS ${CBT_UI_DIST}/index.html)
  message(FATAL_ERROR "CBT_UI_DIST (${CBT_UI_DIST}) holds no index.html; build the UI or point CBT_UI_DIST at a UI build output")
endif()
cbt_win_packed_assets(cbt_win_ui_assets ${CBT_UI_DIST} 11 ${CBT_UI_DEPENDS})

include(${CBT_WINDOWS_DIR}/webview2.cmake)
file(READ src/platform/windows/transport.js CBT_TRANSPORT_SCRIPT)
configure_file(src/platform/windows/WindowsScripts.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/generated/WindowsScripts.cpp @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS src/platform/windows/transport.js)

# The icon group: six PNG images of the logo, made with ImageMagick at build time.
find_program(CBT_CONVERT convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(CBT_LOGO ${CMAKE_SOURCE_DIR}/ui/assets/logo.png)
set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icon)
set(icon_images)
foreach(size 16 24 32 48 64 256)
  list(APPEND icon_images ${icon_dir}/${size}.png)
  add_custom_command(OUTPUT ${icon_dir}/${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    COMMAND ${CBT_CONVERT} ${CBT_LOGO} -background none -resize ${size}x${size} -gravity center -extent ${size}x${size} PNG32:${icon_dir}/${size}.png
    DEPENDS ${CBT_LOGO}
    VERBATIM)
endforeach()
set(CBT_ICON_FILE ${icon_dir}/tav-cbt.ico)
add_custom_command(OUTPUT ${CBT_ICON_FILE}
  COMMAND ${Python3_EXECUTABLE} ${CBT_WINDOWS_DIR}/make_icon.py ${CBT_ICON_FILE} ${icon_images}
  DEPENDS ${icon_images} ${CBT_WINDOWS_DIR}/make_icon.py
  VERBATIM)
string(REPLACE "." "," CBT_VERSION_COMMAS "${CBT_APP_VERSION},0")
set(CBT_VERSION_QUAD "${CBT_APP_VERSION}.0")
set(CBT_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/generated/tav-cbt.manifest)
configure_file(${CBT_WINDOWS_DIR}/tav-cbt.manifest ${CBT_MANIFEST_FILE} @ONLY)
configure_file(${CBT_WINDOWS_DIR}/tav-cbt.rc.in ${CMAKE_CURRENT_BINARY_DIR}/generated/tav-cbt.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/generated/tav-cbt.rc PROPERTIES OBJECT_DEPENDS "${CBT_ICON_FILE};${CBT_MANIFEST_FILE}")

add_executable(tav-cbt WIN32
  src/lib/SchoolKey.cpp
  src/platform/windows/WindowsPlatform.cpp
  src/platform/windows/main.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/generated/WindowsScripts.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/generated/tav-cbt.rc)
target_include_directories(tav-cbt PRIVATE src/platform/windows)
target_include_directories(tav-cbt SYSTEM PRIVATE ${CBT_WEBVIEW2_INCLUDE})
set(CBT_SCHOOL_PUBLIC_KEY "" CACHE STRING "Base64 of the school's public key answer files are sealed to")
target_compile_definitions(tav-cbt PRIVATE CBT_WEBVIEW2_SDK_VERSION=L"${CBT_WEBVIEW2_VERSION}" CBT_SCHOOL_PUBLIC_KEY="${CBT_SCHOOL_PUBLIC_KEY}")
target_compile_options(tav-cbt PRIVATE ${CBT_WARNINGS})
target_link_options(tav-cbt PRIVATE -municode $<$<CONFIG:Release,MinSizeRel>:-s>)
target_link_libraries(tav-cbt PRIVATE cbt_win_lib cbt_win_ui_assets cbt_win_app_version cbt_win_update_settings
  ole32 shlwapi shell32 user32 uuid)
# The loader DLL goes beside the executable, as the setup program installs it.
add_custom_command(TARGET tav-cbt POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CBT_WEBVIEW2_LOADER} $<TARGET_FILE_DIR:tav-cbt>/WebView2Loader.dll)

# The setup program (makensis from Debian's nsis package).
find_program(CBT_MAKENSIS makensis REQUIRED)
set(CBT_SETUP ${CMAKE_CURRENT_BINARY_DIR}/../package/tav-cbt_${CBT_APP_VERSION}_x64-setup.exe)
add_custom_command(OUTPUT ${CBT_SETUP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/../package
  COMMAND ${CBT_MAKENSIS} -V2 -DCBT_VERSION=${CBT_APP_VERSION} -DCBT_EXECUTABLE=$<TARGET_FILE:tav-cbt>
    -DCBT_LOADER=${CBT_WEBVIEW2_LOADER} -DCBT_ICON=${CBT_ICON_FILE} -DCBT_OUTPUT=${CBT_SETUP}
    ${CBT_WINDOWS_DIR}/installer.nsi
  DEPENDS tav-cbt ${CBT_WINDOWS_DIR}/installer.nsi ${CBT_ICON_FILE}
  COMMENT "Building the setup program"
  VERBATIM)
add_custom_target(tav-cbt-setup ALL DEPENDS ${CBT_SETUP})

add_test(NAME windows-executable-resources
  COMMAND ${Python3_EXECUTABLE} ${CBT_WINDOWS_DIR}/check_pe.py $<TARGET_FILE:tav-cbt> ${CBT_APP_VERSION})

if(CBT_BUILD_TESTS)
  # GoogleTest from the system's source copy, compiled for Windows.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  cbt_win_packed_assets(cbt_win_fixture_assets ${CBT_FIXTURE_DIST} 5)
  # The tests give the application their own key; the build's setting is left empty.
  add_library(cbt_win_school_key_none OBJECT src/lib/SchoolKey.cpp)
  target_compile_definitions(cbt_win_school_key_none PRIVATE CBT_SCHOOL_PUBLIC_KEY="")
  target_include_directories(cbt_win_school_key_none PRIVATE src/lib)
  add_executable(cbt-tests
    tests/AnswerFileTest.cpp
    tests/AssetRequestTest.cpp
    tests/AssetTableTest.cpp
    tests/BridgeTest.cpp
    tests/CommandLineTest.cpp
    tests/ContentTypeTest.cpp
    tests/GrantTest.cpp
    tests/PageRecoveryTest.cpp
    tests/UrlTest.cpp
    tests/WorkerPoolTest.cpp)
  target_compile_options(cbt-tests PRIVATE ${CBT_WARNINGS})
  target_compile_definitions(cbt-tests PRIVATE CBT_FIXTURE_DIST="${CBT_FIXTURE_DIST}"
    CBT_ANSWER_FIXTURES="${CBT_HOST_DIR}/tests/fixtures/answers")
  target_include_directories(cbt-tests PRIVATE tests)
  target_link_libraries(cbt-tests PRIVATE cbt_win_lib cbt_win_fixture_assets cbt_win_app_version cbt_win_update_settings
    cbt_win_school_key_none gtest_main)
  add_test(NAME windows-cbt-tests COMMAND cbt-tests)

  set(tests ${CBT_HOST_DIR}/tests/update)
  add_executable(cbt-update-tests
    ${tests}/DownloadBufferTest.cpp
    ${tests}/InstallerTest.cpp
    ${tests}/MinisignTest.cpp
    ${tests}/ReleaseManifestTest.cpp
    ${tests}/SemanticVersionTest.cpp
    ${tests}/UpdateCheckTest.cpp)
  target_compile_options(cbt-update-tests PRIVATE ${CBT_WARNINGS})
  target_compile_definitions(cbt-update-tests PRIVATE CBT_UPDATE_FIXTURES="${CBT_HOST_DIR}/tests/fixtures/update")
  target_include_directories(cbt-update-tests PRIVATE ${tests})
  target_link_libraries(cbt-update-tests PRIVATE cbt_win_update gtest_main)
  add_test(NAME windows-cbt-update-tests COMMAND cbt-update-tests)

  # The installer hand-over, with a stand-in setup program that records its arguments.
  add_executable(cbt-record-arguments tests/windows/record_arguments.cpp)
  target_link_options(cbt-record-arguments PRIVATE -municode)
  add_executable(cbt-windows-tests tests/windows/InstallerHandOverTest.cpp)
  target_compile_options(cbt-windows-tests PRIVATE ${CBT_WARNINGS})
  target_compile_definitions(cbt-windows-tests PRIVATE CBT_RECORD_ARGUMENTS_PROGRAM="$<TARGET_FILE:cbt-record-arguments>")
  target_link_libraries(cbt-windows-tests PRIVATE cbt_win_update gtest_main)
  add_dependencies(cbt-windows-tests cbt-record-arguments)
  add_test(NAME windows-cbt-windows-tests COMMAND cbt-windows-tests)

  set_tests_properties(windows-cbt-tests windows-cbt-update-tests windows-cbt-windows-tests PROPERTIES
    ENVIRONMENT "WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
endif()
