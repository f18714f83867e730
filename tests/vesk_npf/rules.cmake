# The simulated AirVesk library (built by tests/vesk_live).
add_dependencies(test_vesk_npf sim_airvesk_full)
target_compile_definitions(test_vesk_npf PRIVATE SIM_AIRVESK_FULL="$<TARGET_FILE:sim_airvesk_full>")
