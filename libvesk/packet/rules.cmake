# Where the AirVesk library is looked for when VESK_AIRVESK_LIBRARY names no
# full path: under the installation.
target_compile_definitions(vesk_objects PRIVATE
  VESK_AIRVESK_DEFAULT_PATH="${CMAKE_INSTALL_PREFIX}/lib/vesk/airvesk.so")
