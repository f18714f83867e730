# The test server: linked into the test program, and also built as a
# program of its own for end-to-end runs of quillon.
target_sources(test_vesk_remote PRIVATE ${CMAKE_CURRENT_LIST_DIR}/server/rvesk_server.cpp)
target_include_directories(test_vesk_remote PRIVATE ${CMAKE_CURRENT_LIST_DIR}/server)
