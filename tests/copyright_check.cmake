# Checks that the copyright file quotes a notice word for word as the licence
# text of a paragraph: the field's lines, each without its leading space and
# with " ." read as a blank line, make up the notice file.
#   -DCOPYRIGHT=<copyright file> -DNOTICE=<notice file>
file(READ "${COPYRIGHT}" copyright)
file(READ "${NOTICE}" notice)
string(REGEX REPLACE "\n+$" "" notice "${notice}")

# The field holding the notice begins with the notice's first line.
string(REGEX MATCH "^[^\n]*" first "${notice}")
string(FIND "${copyright}" "\n ${first}\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${COPYRIGHT} does not quote ${NOTICE}: no line \" ${first}\"")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${copyright}" ${start} -1 field)
# It ends at the first line that does not start with a space.
string(REGEX REPLACE "\n[^ ].*$" "" field "${field}")
# Each line between two line ends, so that every line, the first and the last
# too, is found the same way; a run of " ." lines shares its line ends, so one
# pass takes every other one.
set(field "\n${field}\n")
set(previous "")
while(NOT field STREQUAL previous)
  set(previous "${field}")
  string(REPLACE "\n .\n" "\n\n" field "${field}")
endwhile()
string(REPLACE "\n " "\n" field "${field}")
string(REGEX REPLACE "^\n|\n$" "" field "${field}")

if(NOT field STREQUAL notice)
  file(WRITE "${COPYRIGHT}.quoted" "${field}\n")
  message(FATAL_ERROR "${COPYRIGHT} does not quote ${NOTICE} exactly; "
                      "what it quotes is in ${COPYRIGHT}.quoted")
endif()
