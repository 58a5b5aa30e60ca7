# The Windows parts of the host: module path, DLL loading and the manifest resources.
# Included by host/CMakeLists.txt in the Windows tree; MXFXMP_HOST_WIN32_RC is the program's
# resource script (its application manifest), for the mxfxmp executable.
target_sources(mxfxmp_hostcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ExecutableLocationWin32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ManifestResourcesWin32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedLibraryWin32.cpp)

# CLI11 is header-only; Debian installs it for the build machine only. The Windows tree gets
# a folder holding just those headers, so no other build-machine header is in its path.
if(NOT TARGET CLI11::CLI11)
  find_path(MXFXMP_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
            NO_DEFAULT_PATH REQUIRED)
  set(cli11_copy ${CMAKE_CURRENT_BINARY_DIR}/cli11-include)
  file(COPY ${MXFXMP_CLI11_INCLUDE}/CLI DESTINATION ${cli11_copy})
  add_library(mxfxmp_cli11 INTERFACE)
  target_include_directories(mxfxmp_cli11 SYSTEM INTERFACE ${cli11_copy})
  # Its file checks then use stat() on the UTF-8 text as given, not a std::filesystem::path
  # made from it, which this C++ library would decode as Latin-1.
  target_compile_definitions(mxfxmp_cli11 INTERFACE CLI11_HAS_FILESYSTEM=0)
  add_library(CLI11::CLI11 ALIAS mxfxmp_cli11)
  target_link_libraries(mxfxmp_hostcore PUBLIC mxfxmp_cli11)
endif()

set(MXFXMP_HOST_WIN32_RC ${CMAKE_CURRENT_LIST_DIR}/mxfxmp.rc)
set_source_files_properties(${MXFXMP_HOST_WIN32_RC} PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/mxfxmp.exe.manifest)
