# Writes the package's copyright file (Debian's machine-readable format) from
# a template, quoting the bundled word list's notice as that list's licence
# text, or leaving the list's paragraph out when the build has no list.
#   cmake -DTEMPLATE=<copyright.in> -DNOTICE=<notice file, or empty>
#         -DOUTPUT=<copyright> -P make_copyright.cmake
file(READ "${TEMPLATE}" text)
if(NOTICE)
  file(READ "${NOTICE}" notice)
  # The notice becomes the continuation lines of a field: each starts with a
  # space, and a blank line, which would end the paragraph, is written " .".
  string(REGEX REPLACE "\n+$" "" notice "${notice}")
  string(REPLACE "\n" "\n " notice " ${notice}")
  set(previous "")
  while(NOT notice STREQUAL previous)
    # One pass takes every other line of a run of blank lines: they share
    # their line ends.
    set(previous "${notice}")
    string(REGEX REPLACE "\n[ \t]*\n" "\n .\n" notice "${notice}")
  endwhile()
  string(REPLACE "@WORDLIST_NOTICE@" "${notice}" text "${text}")
  string(REGEX REPLACE "@WORDLIST_(BEGIN|END)@\n" "" text "${text}")
else()
  string(REGEX REPLACE "@WORDLIST_BEGIN@\n.*@WORDLIST_END@\n" "" text "${text}")
endif()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
