# The updater's display-free logic (release manifest, version precedence, the check's decision,
# minisign verification, archive extraction, the installer decision) as the static library
# cbt_update, its unit tests as cbt-update-tests, and under CBT_FUZZ its two libFuzzer targets.
# Included from the host's CMakeLists.txt before its fuzzing branch returns.

find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(CBT_UPDATE_DEPS REQUIRED IMPORTED_TARGET libsodium libzip libcurl)

set(CBT_UPDATE_DIR ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(CBT_UPDATE_HOST_DIR ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
if(NOT DEFINED CBT_WARNINGS)
  set(CBT_WARNINGS -Wall -Wextra)
endif()

# The release endpoint and the release signer's key are fixed at build time. A test build points
# the endpoint at a loopback server and uses the test signer's key.
set(CBT_UPDATE_ENDPOINT "" CACHE STRING "HTTPS address of the release manifest (latest.json) the host checks")
set(CBT_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 of the release signer's minisign public-key file")
if(NOT CBT_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/=]*$")
  message(FATAL_ERROR "CBT_UPDATE_PUBLIC_KEY must be the Base64 of a minisign public-key file")
endif()
if(CBT_UPDATE_ENDPOINT MATCHES "[\"\\\\ ]")
  message(FATAL_ERROR "CBT_UPDATE_ENDPOINT must be a plain address")
endif()

# A copy the system's package tool installed (its executable is in the package's file list) is
# updated by handing the release's package to this command, the file's path appended; the command
# must wait until the package is installed. Every build shares it: an executable no package lists
# never uses it.
set(CBT_PACKAGE_NAME "tav-cbt" CACHE STRING "Name of the Linux package that installs the host")
set(CBT_PACKAGE_DATABASE "/var/lib/dpkg/info" CACHE PATH "Folder where the package tool lists each installed package's files")
set(CBT_PACKAGE_INSTALL_COMMAND "pkexec;apt-get;install;-y" CACHE STRING
  "Program and arguments (a CMake list) that install a package file given last, as the administrator")
foreach(setting CBT_PACKAGE_NAME CBT_PACKAGE_DATABASE CBT_PACKAGE_INSTALL_COMMAND)
  if(${setting} MATCHES "[\"\\\\\n]")
    message(FATAL_ERROR "${setting} must hold no quotes, backslashes or line breaks")
  endif()
endforeach()

# cbt_update_settings(<object library> <endpoint> <public key Base64> <trusted PEM text>)
function(cbt_update_settings name endpoint public_key trusted_pem)
  set(CBT_SETTINGS_PACKAGE_NAME "${CBT_PACKAGE_NAME}")
  set(CBT_SETTINGS_PACKAGE_DATABASE "${CBT_PACKAGE_DATABASE}")
  set(command_words)
  foreach(word IN LISTS CBT_PACKAGE_INSTALL_COMMAND)
    list(APPEND command_words "\"${word}\"")
  endforeach()
  list(JOIN command_words ", " CBT_SETTINGS_PACKAGE_INSTALL_COMMAND)
  set(CBT_SETTINGS_ENDPOINT "${endpoint}")
  set(CBT_SETTINGS_PUBLIC_KEY "${public_key}")
  set(CBT_SETTINGS_TRUSTED_PEM "${trusted_pem}")
  configure_file(${CBT_UPDATE_DIR}/UpdateSettings.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/generated/${name}.cpp @ONLY)
  add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/generated/${name}.cpp)
  target_include_directories(${name} PRIVATE ${CBT_UPDATE_DIR} ${CBT_UPDATE_DIR}/..)
  target_compile_features(${name} PRIVATE cxx_std_20)
  target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json PkgConfig::CBT_UPDATE_DEPS)
endfunction()

set(CBT_UPDATE_SOURCES
  ${CBT_UPDATE_DIR}/DownloadBuffer.cpp
  ${CBT_UPDATE_DIR}/ExecutableReplacement.cpp
  ${CBT_UPDATE_DIR}/HttpClient.cpp
  ${CBT_UPDATE_DIR}/HttpClientCommon.cpp
  ${CBT_UPDATE_DIR}/Installer.cpp
  ${CBT_UPDATE_DIR}/InstallerCommand.cpp
  ${CBT_UPDATE_DIR}/Minisign.cpp
  ${CBT_UPDATE_DIR}/PackageInstall.cpp
  ${CBT_UPDATE_DIR}/ProgramLauncher.cpp
  ${CBT_UPDATE_DIR}/ReleaseManifest.cpp
  ${CBT_UPDATE_DIR}/SemanticVersion.cpp
  ${CBT_UPDATE_DIR}/TemporaryFolder.cpp
  ${CBT_UPDATE_DIR}/UpdateCheck.cpp
  ${CBT_UPDATE_DIR}/UpdateTarget.cpp
  ${CBT_UPDATE_DIR}/Updater.cpp
  ${CBT_UPDATE_DIR}/ZipExtraction.cpp)

function(cbt_update_library name)
  add_library(${name} STATIC ${CBT_UPDATE_SOURCES})
  # Result.h lives one folder up; the updater's own headers are included by their names.
  target_include_directories(${name} PUBLIC ${CBT_UPDATE_DIR} ${CBT_UPDATE_DIR}/..)
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_compile_options(${name} PRIVATE ${CBT_WARNINGS})
  target_link_libraries(${name} PUBLIC PkgConfig::CBT_UPDATE_DEPS nlohmann_json::nlohmann_json)
endfunction()

if(CBT_FUZZ)
  cbt_update_library(cbt_update_fuzz)
  target_compile_options(cbt_update_fuzz PUBLIC -g -O1 -fsanitize=fuzzer-no-link,address,undefined)
  foreach(target manifest minisign)
    add_executable(cbt-update-${target}-fuzzer ${CBT_UPDATE_HOST_DIR}/fuzz/update_${target}_fuzzer.cpp)
    target_compile_options(cbt-update-${target}-fuzzer PRIVATE -g -O1 -fsanitize=fuzzer,address,undefined)
    target_link_options(cbt-update-${target}-fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(cbt-update-${target}-fuzzer PRIVATE cbt_update_fuzz)
  endforeach()
  return()
endif()

cbt_update_library(cbt_update)
cbt_update_settings(cbt_update_release_settings "${CBT_UPDATE_ENDPOINT}" "${CBT_UPDATE_PUBLIC_KEY}" "")

# The test build's settings: a release server on loopback HTTPS, a certificate authority made for
# the tests (trusted by nothing else) and the test signer's key.
set(CBT_TEST_UPDATE_PORT 4519 CACHE STRING "Loopback port of the test build's release server")
set(CBT_UPDATE_TEST_FIXTURES ${CBT_UPDATE_HOST_DIR}/tests/fixtures/update)
execute_process(COMMAND base64 -w0 ${CBT_UPDATE_TEST_FIXTURES}/release.pub OUTPUT_VARIABLE CBT_TEST_PUBLIC_KEY COMMAND_ERROR_IS_FATAL ANY)
file(READ ${CBT_UPDATE_TEST_FIXTURES}/tls/ca.pem CBT_TEST_TRUSTED_PEM)
cbt_update_settings(cbt_update_test_settings "https://127.0.0.1:${CBT_TEST_UPDATE_PORT}/files/latest.json" "${CBT_TEST_PUBLIC_KEY}" "${CBT_TEST_TRUSTED_PEM}")

if(CBT_BUILD_TESTS)
  find_package(GTest REQUIRED)
  set(tests ${CBT_UPDATE_HOST_DIR}/tests/update)
  add_executable(cbt-update-tests
    ${tests}/DownloadBufferTest.cpp
    ${tests}/InstallerTest.cpp
    ${tests}/MinisignTest.cpp
    ${tests}/PackageInstallTest.cpp
    ${tests}/ReleaseManifestTest.cpp
    ${tests}/SemanticVersionTest.cpp
    ${tests}/UpdateCheckTest.cpp
    ${tests}/UpdaterTest.cpp
    ${tests}/ZipExtractionTest.cpp)
  target_compile_options(cbt-update-tests PRIVATE ${CBT_WARNINGS})
  target_compile_definitions(cbt-update-tests PRIVATE CBT_UPDATE_FIXTURES="${CBT_UPDATE_HOST_DIR}/tests/fixtures/update"
    CBT_RELEASE_SERVER="${CBT_UPDATE_HOST_DIR}/tests/update/release_server.mjs")
  target_include_directories(cbt-update-tests PRIVATE ${tests})
  target_link_libraries(cbt-update-tests PRIVATE cbt_update GTest::gtest_main)
  add_test(NAME cbt-update-tests COMMAND cbt-update-tests)
endif()
