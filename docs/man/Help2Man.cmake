# Makes one manual page from a program's --help with help2man, then gives it the shape of a
# manual page: "Commands:" a COMMANDS section with one subsection per command, "Exit status:" an
# EXIT STATUS section, and the example commands unfilled (no line filling, no hyphenation), so
# they can be copied as they stand; finally compressed (gzip -9n: no name, no time stamp).
#
# cmake -DHELP2MAN=... -DGZIP=... -DPROGRAM=... -DNAME=... -DVERSION=... -DINCLUDE=... -DOUTPUT=page.1.gz
#       -P Help2Man.cmake
set(page ${OUTPUT})
string(REGEX REPLACE "\\.gz$" "" page "${page}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=1 --name=${NAME} --version-string=${VERSION} --include=${INCLUDE}
          --output=${page} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man ${PROGRAM} failed (${status})")
endif()
file(READ ${page} text)

string(REPLACE "\n.SS \"Commands:\"\n" "\n.SH COMMANDS\n" text "${text}")
string(REGEX REPLACE "\n\\.SS \"Command ([^\"\n]+):\"\n" "\n.SS \"\\1\"\n" text "${text}")
string(REPLACE "\n.SS \"Exit status:\"\n" "\n.SH \"EXIT STATUS\"\n" text "${text}")
# "example: COMMAND" paragraphs of a command: the command on a line of its own, unfilled.
string(REGEX REPLACE "\nexample: ([^\n]+)" "\nexample:\n.nf\n\\1\n.fi" text "${text}")

# In EXAMPLES every line that is a command (it starts with the program's name) stands unfilled.
string(FIND "${text}" "\n.SH EXAMPLES\n" at)
if(at GREATER -1)
  string(SUBSTRING "${text}" 0 ${at} head)
  string(SUBSTRING "${text}" ${at} -1 examples)
  string(FIND "${examples}" "\n.SH " next REVERSE)
  set(tail "")
  if(next GREATER 0)
    string(SUBSTRING "${examples}" ${next} -1 tail)
    string(SUBSTRING "${examples}" 0 ${next} examples)
  endif()
  string(REGEX REPLACE "\n(cardenor[^\n]*)" "\n.nf\n\\1\n.fi" examples "${examples}")
  string(REPLACE "\n.fi\n.nf\n" "\n" examples "${examples}")
  string(REPLACE "\n.nf\n.nf\n" "\n.nf\n" examples "${examples}")
  string(REPLACE "\n.fi\n.fi\n" "\n.fi\n" examples "${examples}")
  set(text "${head}${examples}${tail}")
endif()

file(WRITE ${page} "${text}")
execute_process(COMMAND ${GZIP} -9nf ${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${page} failed (${status})")
endif()
