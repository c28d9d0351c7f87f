# Fails when one of the console tools the workers start for every job needs
# a library it should not load at each start (Qt for the plain tools; Qt's
# window and network libraries or GMime for the book worker): several
# milliseconds a start.
# PROGRAMS: the programs, separated by ";". FORBIDDEN: a pattern of library
# names none of them may need.
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND readelf -d ${program} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "NEEDED")
    message(FATAL_ERROR "cannot read the libraries ${program} needs")
  endif()
  string(REGEX MATCHALL "NEEDED[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
  foreach(line IN LISTS needed)
    if(line MATCHES "${FORBIDDEN}")
      message(FATAL_ERROR "${program} needs ${line}")
    endif()
  endforeach()
  message(STATUS "${program}: ${needed}")
endforeach()
