# Runs the zevad-sim demonstration (no arguments) and checks that it tells each hand:
# the deal, the landlord and bottom cards, plays in words, the result, three hands, no fault.
execute_process(COMMAND ${SIM} OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zevad-sim exited with ${rc}:\n${out}")
endif()
foreach(needle "deal: your cards " "landlord: " ", with the bottom cards " "== hand 3 =="
               "result: the " "multiple: " "coins this hand: you " "broken checks    0")
  string(FIND "${out}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "zevad-sim demonstration lacks \"${needle}\":\n${out}")
  endif()
endforeach()
string(REGEX MATCH "\n  (you|right robot|left robot): [^\n]+ \\((a|three|four|the) [^\n]+\\)" play "${out}")
if(NOT play)
  message(FATAL_ERROR "zevad-sim demonstration shows no play:\n${out}")
endif()
