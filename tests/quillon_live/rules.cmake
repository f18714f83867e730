# The run helpers of the front-end tests: running the built program and
# reading capture files.
target_sources(test_quillon_live PRIVATE ${CMAKE_SOURCE_DIR}/tests/quillon_frontend/run_helpers.cpp)
target_include_directories(test_quillon_live PRIVATE ${CMAKE_SOURCE_DIR}/tests/quillon_frontend)
# The test plug-ins (built by tests/vesk_plugin) for the plug-in devices.
add_dependencies(test_quillon_live test_plugin_full test_plugin_reader)
target_compile_definitions(test_quillon_live PRIVATE TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/tests/plugins")
# The simulated AirVesk library (built by tests/vesk_live).
add_dependencies(test_quillon_live sim_airvesk_full)
target_compile_definitions(test_quillon_live PRIVATE SIM_AIRVESK_FULL="$<TARGET_FILE:sim_airvesk_full>")
