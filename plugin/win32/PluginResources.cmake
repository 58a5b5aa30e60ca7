# The Windows form of the plug-in: mxfxmp.dll with the manifest as TXT resources. Included by
# plugin/CMakeLists.txt in the Windows tree, after mxfxmp_plugin and the manifest file
# variables are defined.
configure_file(${CMAKE_CURRENT_LIST_DIR}/manifest.rc.in ${CMAKE_CURRENT_BINARY_DIR}/manifest.rc
               @ONLY)
target_sources(mxfxmp_plugin PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/manifest.rc)
# windres data files are not scanned as dependencies: rebuild when either file changes.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/manifest.rc PROPERTIES
  OBJECT_DEPENDS "${MXFXMP_MODULE_IDENTIFIER_FILE};${MXFXMP_PLUGIN_UIDS_FILE};${MXFXMP_BUILD_FILE}")
set_target_properties(mxfxmp_plugin PROPERTIES PREFIX "")
set(MXFXMP_PLUGIN_WIN32_RESOURCES ON CACHE INTERNAL "The DLL carries the manifest resources")
