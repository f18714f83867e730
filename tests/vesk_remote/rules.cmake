# The test server: linked into the test program, and also built as a
# program of its own (for end-to-end runs of clients such as quillon).
target_sources(test_vesk_remote PRIVATE ${CMAKE_CURRENT_LIST_DIR}/server/rvesk_server.cpp)
target_include_directories(test_vesk_remote PRIVATE ${CMAKE_CURRENT_LIST_DIR}/server)

add_executable(rvesk_test_server ${CMAKE_CURRENT_LIST_DIR}/server/main.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/server/rvesk_server.cpp)
target_include_directories(rvesk_test_server PRIVATE ${CMAKE_CURRENT_LIST_DIR}/server)
target_link_libraries(rvesk_test_server PRIVATE vesk_internal)
add_dependencies(test_vesk_remote rvesk_test_server)
target_compile_definitions(test_vesk_remote PRIVATE RVESK_TEST_SERVER="$<TARGET_FILE:rvesk_test_server>")
