# The WebView2 SDK (its header and its loader DLL) from its NuGet package, fetched at configure
# time by the NuGet client of the .NET SDK into the libraries' folder (dependencies.cmake), at the one version pinned here.
# Sets CBT_WEBVIEW2_INCLUDE, CBT_WEBVIEW2_LOADER (the x64 WebView2Loader.dll) and
# CBT_WEBVIEW2_VERSION.

set(CBT_WEBVIEW2_VERSION "1.0.4314.35")
set(nuget_dir ${CBT_DEPS_DIR}/nuget)
set(package_dir ${nuget_dir}/packages/microsoft.web.webview2/${CBT_WEBVIEW2_VERSION})
if(NOT EXISTS ${package_dir}/build/native/include/WebView2.h)
  find_program(CBT_DOTNET dotnet REQUIRED)
  # A project that only names the package: restoring it is how the NuGet client fetches it.
  file(WRITE ${nuget_dir}/fetch/fetch.csproj "<Project Sdk=\"Microsoft.NET.Sdk\">
  <PropertyGroup><TargetFramework>net10.0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageReference Include=\"Microsoft.Web.WebView2\" Version=\"${CBT_WEBVIEW2_VERSION}\" /></ItemGroup>
</Project>
")
  message(STATUS "Fetching the WebView2 SDK ${CBT_WEBVIEW2_VERSION} with NuGet")
  execute_process(COMMAND ${CBT_DOTNET} restore ${nuget_dir}/fetch/fetch.csproj --packages ${nuget_dir}/packages
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT EXISTS ${package_dir}/build/native/include/WebView2.h)
    message(FATAL_ERROR "The WebView2 SDK could not be fetched:\n${output}")
  endif()
endif()

# The header includes "EventToken.h", which mingw-w64 spells in lower case.
set(CBT_WEBVIEW2_INCLUDE ${package_dir}/build/native/include ${nuget_dir}/shim)
# Written only when missing: a new time stamp on every configure would compile the platform again.
if(NOT EXISTS ${nuget_dir}/shim/EventToken.h)
  file(WRITE ${nuget_dir}/shim/EventToken.h "#include <eventtoken.h>\n")
endif()
set(CBT_WEBVIEW2_LOADER ${package_dir}/build/native/x64/WebView2Loader.dll)
