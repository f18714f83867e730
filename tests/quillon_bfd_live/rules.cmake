# The run helpers of the front-end tests and the FRR set-up of the live
# routing tests.
target_sources(test_quillon_bfd_live PRIVATE ${CMAKE_SOURCE_DIR}/tests/quillon_frontend/run_helpers.cpp)
target_include_directories(test_quillon_bfd_live PRIVATE ${CMAKE_SOURCE_DIR}/tests/quillon_frontend
                           ${CMAKE_SOURCE_DIR}/tests/quillon_routing_live)
