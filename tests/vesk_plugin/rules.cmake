# Test plug-ins, built into one folder that the tests name as the system
# folder: every export, a reader without the optional controls, the
# required exports only, a wrong interface version, a half link-type
# interface, and one whose file others may write (never loaded).
set(TEST_PLUGIN_DIR ${CMAKE_BINARY_DIR}/tests/plugins)
function(test_plugin name tag)
  add_library(test_plugin_${name} SHARED ${CMAKE_CURRENT_LIST_DIR}/plugins/test-plugin.cpp)
  target_include_directories(test_plugin_${name} PRIVATE ${CMAKE_SOURCE_DIR}/libvesk/include)
  target_compile_definitions(test_plugin_${name} PRIVATE PLUGIN_TAG="${tag}" ${ARGN})
  set_target_properties(test_plugin_${name} PROPERTIES
    PREFIX "" OUTPUT_NAME winvesk_${name} LIBRARY_OUTPUT_DIRECTORY ${TEST_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden)
  add_dependencies(test_vesk_plugin test_plugin_${name})
endfunction()
test_plugin(full plugA PLUGIN_FULL)
test_plugin(reader plugM PLUGIN_READER)
test_plugin(required plugR)
test_plugin(version2 plugV PLUGIN_VERSION=2)
test_plugin(halfdlt plugH PLUGIN_HALF_DLT)
test_plugin(writable plugU PLUGIN_FULL)
add_custom_command(TARGET test_plugin_writable POST_BUILD
  COMMAND chmod 0666 $<TARGET_FILE:test_plugin_writable>)
target_compile_definitions(test_vesk_plugin PRIVATE TEST_PLUGIN_DIR="${TEST_PLUGIN_DIR}")
