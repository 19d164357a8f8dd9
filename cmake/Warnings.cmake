# Strict warnings for the project's own targets.
function(quorsel_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wshadow -Wpedantic)
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  endif()
  if(QUORSEL_WERROR)
    target_compile_options(${target} PRIVATE $<IF:$<CXX_COMPILER_ID:MSVC>,/WX,-Werror>)
  endif()
endfunction()

# CI turns this on, so that a warning in the project's own code fails the run.
option(QUORSEL_WERROR "Treat warnings in the project's own targets as errors" OFF)

