# The libraries the Windows host links, compiled with the cross compiler from Debian's own source
# packages (apt-get source, which needs the mirror's deb-src entry: scripts/setup-system adds it),
# at the versions pinned here, into a prefix inside the build folder. Nothing of them is kept in the
# repository. zlib is Debian's own Windows build (libz-mingw-w64-dev); nlohmann-json is headers
# only and taken from the system's copy; HTTPS is the system's own WinHTTP.
#
# Runs at configure time: a library whose stamp names the same version is not built again.

set(CBT_WINDOWS_DEPENDENCIES
  "brotli=1.0.9-2"
  "libsodium=1.0.18-1+deb12u1"
  "libzip=1.7.3-1")
# Built once per version and kept outside the build folder (by default in the user's cache), so a
# new build folder or a fresh checkout does not compile them again.
if(DEFINED ENV{XDG_CACHE_HOME})
  set(_cbt_cache $ENV{XDG_CACHE_HOME})
elseif(DEFINED ENV{HOME})
  set(_cbt_cache $ENV{HOME}/.cache)
else()
  set(_cbt_cache ${CMAKE_BINARY_DIR})
endif()
set(CBT_DEPS_DIR ${_cbt_cache}/tav-cbt-windows-deps CACHE PATH "Where the Windows build's libraries are built and kept")
set(CBT_DEPS_PREFIX ${CBT_DEPS_DIR}/prefix)
file(MAKE_DIRECTORY ${CBT_DEPS_DIR}/src ${CBT_DEPS_PREFIX}/include ${CBT_DEPS_PREFIX}/lib)

function(cbt_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed (${result}):\n${output}")
  endif()
endfunction()

# Unpacks the source package <name>=<version> and sets <out> to its folder.
function(cbt_debian_source spec out)
  string(REPLACE "=" ";" parts "${spec}")
  list(GET parts 0 name)
  list(GET parts 1 version)
  # The upstream version names the unpacked folder: no epoch, no Debian revision.
  string(REGEX REPLACE "^[0-9]+:" "" upstream "${version}")
  string(REGEX REPLACE "-[^-]+$" "" upstream "${upstream}")
  string(REGEX REPLACE "[+~]dfsg.*$" "" upstream "${upstream}")
  set(folder ${CBT_DEPS_DIR}/src/${name}-${upstream})
  if(NOT EXISTS ${folder})
    message(STATUS "Fetching the Debian source package ${spec}")
    cbt_run(apt-get source --only-source -qq ${spec} WORKING_DIRECTORY ${CBT_DEPS_DIR}/src)
  endif()
  if(NOT EXISTS ${folder})
    message(FATAL_ERROR "apt-get source ${spec} unpacked no ${folder}")
  endif()
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

set(cross_cmake
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX=${CBT_DEPS_PREFIX}
  -DCMAKE_PREFIX_PATH=${CBT_DEPS_PREFIX}
  -DCMAKE_FIND_ROOT_PATH=${CBT_DEPS_PREFIX}\;/usr/${CBT_MINGW_TRIPLE}
  -DBUILD_SHARED_LIBS=OFF)

foreach(spec IN LISTS CBT_WINDOWS_DEPENDENCIES)
  string(REGEX REPLACE "=.*" "" name "${spec}")
  set(stamp ${CBT_DEPS_DIR}/${name}.done)
  if(EXISTS ${stamp})
    file(READ ${stamp} built)
    if(built STREQUAL spec)
      continue()
    endif()
  endif()
  cbt_debian_source(${spec} source)
  set(build ${CBT_DEPS_DIR}/build/${name})
  file(REMOVE_RECURSE ${build})
  file(MAKE_DIRECTORY ${build})
  message(STATUS "Building ${spec} for Windows")
  if(name STREQUAL "libsodium")
    # Debian's source keeps no generated configure script.
    if(NOT EXISTS ${source}/configure)
      cbt_run(autoreconf -fi WORKING_DIRECTORY ${source})
    endif()
    cbt_run(${source}/configure --host=${CBT_MINGW_TRIPLE} --prefix=${CBT_DEPS_PREFIX}
      --disable-shared --enable-static --with-pic=no CC=${CMAKE_C_COMPILER}
      WORKING_DIRECTORY ${build})
    cbt_run(make -j2 install WORKING_DIRECTORY ${build})
  else()
    set(options)
    if(name STREQUAL "libzip")
      set(options -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF
        -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF
        -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF)
    elseif(name STREQUAL "brotli")
      set(options -DBROTLI_DISABLE_TESTS=ON)
    endif()
    cbt_run(${CMAKE_COMMAND} -S ${source} -B ${build} -G ${CMAKE_GENERATOR} ${cross_cmake} ${options})
    cbt_run(${CMAKE_COMMAND} --build ${build} -j2)
    cbt_run(${CMAKE_COMMAND} --install ${build})
  endif()
  file(WRITE ${stamp} "${spec}")
endforeach()

# Brotli's CMake build names its static libraries "-static".
function(cbt_imported name)
  set(paths)
  foreach(file IN LISTS ARGN)
    list(APPEND paths ${CBT_DEPS_PREFIX}/lib/${file})
  endforeach()
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} INTERFACE ${CBT_DEPS_PREFIX}/include)
  target_link_libraries(${name} INTERFACE ${paths})
endfunction()
cbt_imported(cbt_win_brotli libbrotlidec-static.a libbrotlienc-static.a libbrotlicommon-static.a)
cbt_imported(cbt_win_sodium libsodium.a)
cbt_imported(cbt_win_zip libzip.a)
target_compile_definitions(cbt_win_sodium INTERFACE SODIUM_STATIC)
target_compile_definitions(cbt_win_zip INTERFACE ZIP_STATIC)
target_link_libraries(cbt_win_zip INTERFACE ${CMAKE_FIND_ROOT_PATH}/lib/libz.a bcrypt)

# nlohmann-json: the system's headers, through a folder holding only them (the rest of the
# system's include folder is Linux's and must stay out of a Windows build).
file(MAKE_DIRECTORY ${CBT_DEPS_DIR}/json-include)
if(NOT EXISTS ${CBT_DEPS_DIR}/json-include/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${CBT_DEPS_DIR}/json-include/nlohmann SYMBOLIC)
endif()
add_library(cbt_win_json INTERFACE)
target_include_directories(cbt_win_json SYSTEM INTERFACE ${CBT_DEPS_DIR}/json-include)
