# Host_IO on the Windows file API; included by io/CMakeLists.txt in the Windows tree.
target_sources(mxfxmp_io PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/WidePath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Folder_Win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Host_IO_Win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileIdentity_Win32.cpp)
# The modification date needs the XMP core's date record.
if(EXISTS ${PROJECT_SOURCE_DIR}/sdk/xmp/XMP_Const.hpp)
  target_sources(mxfxmp_io PRIVATE ${CMAKE_CURRENT_LIST_DIR}/LastWriteTime_Win32.cpp)
endif()
