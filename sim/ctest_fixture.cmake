# CTest fixture of the Windows build: the native simulator serving COM<n> of the
# build's wine prefix while the tests that need it run.
#
#   include(${CMAKE_SOURCE_DIR}/sim/ctest_fixture.cmake)
#   sim_add_com_fixture(sim_com5 5)
#   sim_use_com_fixture(win.test_sim_client sim_com5)
#
# The program comes from the native build: SPECTRO_SIM_EXE, by default the build
# tree beside this one (build/win and build/native).
set(SPECTRO_SIM_EXE ${CMAKE_BINARY_DIR}/../native/bin/spectro-sim CACHE FILEPATH "Native spectro-sim program")
set(SPECTRO_SIM_PREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix whose COM port the simulator serves")

function(sim_add_com_fixture fixture com)
    set(state ${CMAKE_BINARY_DIR}/${fixture}.env)
    add_test(NAME ${fixture}.start
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/sim-start.sh ${SPECTRO_SIM_EXE} ${SPECTRO_SIM_PREFIX} ${com} ${state})
    add_test(NAME ${fixture}.stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/sim-stop.sh ${state})
    set_tests_properties(${fixture}.start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 30)
    set_tests_properties(${fixture}.stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 30)
endfunction()

# One simulator, one COM port: the tests that share it run one at a time.
function(sim_use_com_fixture test fixture)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED ${fixture} RESOURCE_LOCK ${fixture})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "SPECTRO_SIM_STATE=${CMAKE_BINARY_DIR}/${fixture}.env")
endfunction()
