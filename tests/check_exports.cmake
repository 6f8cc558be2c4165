# The plugin library must define no dynamic symbol of its own: the host reaches it only
# through what it registers.
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE defined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
if(NOT defined STREQUAL "")
  message(FATAL_ERROR "the plugin exports symbols:\n${defined}")
endif()
