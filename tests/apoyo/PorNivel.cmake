# Runs every test of a program once per code path of the engine (TILDORA_SIMD escalar, sse2,
# avx2), each run's tests named with the level after a dot. At a level the processor lacks the
# tests show as skipped. The 32-bit Windows build has no AVX2 path.
function(tildora_pruebas_por_nivel objetivo)
  target_sources(${objetivo} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PrincipalPorNivel.cpp)
  target_link_libraries(${objetivo} PRIVATE conversion GTest::gtest)
  if(WIN32)
    # Under Wine one process runs them all; every conversion there shares the system's scratch
    # file.
    foreach(nivel escalar sse2)
      add_test(NAME ${objetivo}.${nivel} COMMAND ${objetivo})
      set_tests_properties(${objetivo}.${nivel} PROPERTIES ENVIRONMENT TILDORA_SIMD=${nivel}
                           SKIP_RETURN_CODE 77 RESOURCE_LOCK temp.web FIXTURES_REQUIRED wine)
    endforeach()
  else()
    foreach(nivel escalar sse2 avx2)
      gtest_discover_tests(${objetivo} TEST_SUFFIX .${nivel} DISCOVERY_TIMEOUT 60
                           PROPERTIES ENVIRONMENT TILDORA_SIMD=${nivel} SKIP_RETURN_CODE 77)
    endforeach()
  endif()
endfunction()
