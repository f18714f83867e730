# The run helpers of the front-end tests: running the built program.
target_sources(test_quillon_routing_live PRIVATE ${CMAKE_SOURCE_DIR}/tests/quillon_frontend/run_helpers.cpp)
target_include_directories(test_quillon_routing_live PRIVATE ${CMAKE_SOURCE_DIR}/tests/quillon_frontend)
