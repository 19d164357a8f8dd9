# Checks that each Windows program given (a list in PROGRAMS) carries a manifest that makes UTF-8
# its code page, so that the narrow names of the C library hold any script:
# cmake -DPROGRAMS=a.exe;b.exe -P WindowsManifest.cmake
foreach(program IN LISTS PROGRAMS)
  file(STRINGS "${program}" settings REGEX "<activeCodePage[^>]*>UTF-8</activeCodePage>")
  if(NOT settings)
    message(FATAL_ERROR "${program} has no manifest that makes UTF-8 its code page")
  endif()
endforeach()
