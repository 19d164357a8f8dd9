# Every result of the growth model must agree to the last bit, so each double operation is rounded
# on its own: no fused multiply-add, no fast-math reassociation, and SSE2 doubles where the x87
# unit would otherwise be used. quorsel_floating carries these flags to every target linking it.
add_library(quorsel_floating INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quorsel_floating INTERFACE -ffp-contract=off -fno-fast-math)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
    target_compile_options(quorsel_floating INTERFACE -msse2 -mfpmath=sse)
  endif()
elseif(MSVC)
  target_compile_options(quorsel_floating INTERFACE /fp:precise)
endif()
