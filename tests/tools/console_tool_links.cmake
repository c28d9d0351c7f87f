# Fails when one of the console tools the workers start for every job needs
# a Qt library: each start would then load Qt again (several milliseconds).
# PROGRAMS: the programs, separated by ";".
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND readelf -d ${program} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "NEEDED")
    message(FATAL_ERROR "cannot read the libraries ${program} needs")
  endif()
  string(REGEX MATCHALL "NEEDED[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
  foreach(line IN LISTS needed)
    if(line MATCHES "Qt")
      message(FATAL_ERROR "${program} links Qt: ${line}")
    endif()
  endforeach()
  message(STATUS "${program}: ${needed}")
endforeach()
