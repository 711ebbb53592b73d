# Runs PROGRAM (under EMULATOR, if given) with ARGUMENT and passes when it
# exits with 0, its standard error says that the library skipped its
# teardown, and nothing reports a call into a destroyed observer.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGUMENT}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message(STATUS "exit status: ${status}\nstandard error:\n${errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program did not end cleanly")
endif()
if(errors MATCHES "after its destruction|pure virtual")
  message(FATAL_ERROR "the library called an observer after the program's statics were destroyed")
endif()
if(NOT errors MATCHES "Prozess wird beendet: Abbau uebersprungen")
  message(FATAL_ERROR "the library did not log that it skipped its teardown")
endif()
