# The simulated AirVesk library, in three builds: complete, without
# AirveskGetStats and without AirveskWrite.
foreach(variant full no_stats no_write)
  add_library(sim_airvesk_${variant} SHARED ${CMAKE_CURRENT_LIST_DIR}/airvesk/sim-airvesk.cpp)
  target_include_directories(sim_airvesk_${variant} PRIVATE ${CMAKE_SOURCE_DIR}/libvesk/include)
  set_target_properties(sim_airvesk_${variant} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  add_dependencies(test_vesk_live sim_airvesk_${variant})
endforeach()
target_compile_definitions(sim_airvesk_no_stats PRIVATE SIM_NO_STATS)
target_compile_definitions(sim_airvesk_no_write PRIVATE SIM_NO_WRITE)
target_compile_definitions(test_vesk_live PRIVATE
  SIM_AIRVESK_FULL="$<TARGET_FILE:sim_airvesk_full>"
  SIM_AIRVESK_NO_STATS="$<TARGET_FILE:sim_airvesk_no_stats>"
  SIM_AIRVESK_NO_WRITE="$<TARGET_FILE:sim_airvesk_no_write>")
