# The scanner tests drive the generated scanner directly.
target_include_directories(test_vesk_filter PRIVATE ${CMAKE_BINARY_DIR}/libvesk/filter-gen)
