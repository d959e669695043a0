# Writes the problem package NAME into OUTPUT_DIR/NAME and OUTPUT_DIR/NAME.zip.
#   cmake -DNAME=... -DPACKAGE_SOURCE=... -DEXAMPLE=... -DVALIDATOR_SOURCES=a.cpp;b.cpp
#         -DBUILD_TEMPLATE=... -DINPUT_VALIDATION=... -DOUTPUT_DIR=... -P assemble_package.cmake
# The package is PACKAGE_SOURCE's files (its .timelimit included), then the
# statement in HTML, the sample taken from the example
# test EXAMPLE (its reference, and its input file when the checker reads one),
# the output validator's sources with their build script, and the header the
# input validator includes. The examples use the checkers' CR LF; a judge on
# Linux holds its files with LF, so the sample gets LF line ends.
set(package ${OUTPUT_DIR}/${NAME})
set(zip ${OUTPUT_DIR}/${NAME}.zip)
file(REMOVE_RECURSE ${package})
file(REMOVE ${zip})
file(MAKE_DIRECTORY ${package})
file(COPY ${PACKAGE_SOURCE}/ DESTINATION ${package})

# Copies `from` to `to` with each CR LF turned into LF.
function(copy_with_lf from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

file(GLOB references ${EXAMPLE}/*.ok)
file(GLOB inputs ${EXAMPLE}/*.in)
list(LENGTH references reference_count)
if(NOT reference_count EQUAL 1)
  message(FATAL_ERROR "${EXAMPLE} must hold exactly one reference (*.ok)")
endif()
file(MAKE_DIRECTORY ${package}/data/sample)
copy_with_lf(${references} ${package}/data/sample/1.ans)
if(inputs)
  copy_with_lf(${inputs} ${package}/data/sample/1.in)
elseif(NOT EXISTS ${package}/data/sample/1.in)
  message(FATAL_ERROR "${PACKAGE_SOURCE}/data/sample/1.in is needed: ${NAME} reads no input file, so the sample's input tells it apart")
endif()

# The statement in HTML too, for judges that show no .tex: made from
# problem.en.tex, which holds \problemname{...}, paragraphs and \texttt{...}
# only. Any other command, and the bytes that mean something else in LaTeX
# (% a comment, ~ a tie, $ mathematics), would be lost or shown wrong, so they
# stop the package. The title is escaped as the text is.
function(write_html_statement tex html)
  file(READ ${tex} text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  if(NOT text MATCHES "\\\\problemname{([^}]*)}")
    message(FATAL_ERROR "${tex} names no problem (\\problemname{...})")
  endif()
  set(title "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "\\\\problemname{[^}]*}" "" text "${text}")
  string(REGEX REPLACE "\\\\texttt{([^}]*)}" "<code>\\1</code>" text "${text}")
  if("${title}${text}" MATCHES "[\\\\{}%~$]")
    message(FATAL_ERROR "${tex} uses LaTeX beyond \\problemname and \\texttt (or %, ~, $), which ${html} cannot show")
  endif()
  string(STRIP "${text}" text)
  string(REGEX REPLACE "\n[ \t]*\n[ \t\n]*" "</p>\n<p>" text "${text}")
  file(WRITE ${html} "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>${title}</title></head>\n"
                     "<body>\n<h1>${title}</h1>\n<p>${text}</p>\n</body>\n</html>\n")
endfunction()
write_html_statement(${package}/problem_statement/problem.en.tex ${package}/problem_statement/problem.html)

set(validator ${package}/output_validators/${NAME})
file(MAKE_DIRECTORY ${validator})
file(COPY ${VALIDATOR_SOURCES} DESTINATION ${validator})
set(CHECKER ${NAME})
configure_file(${BUILD_TEMPLATE} ${validator}/build @ONLY NEWLINE_STYLE UNIX
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

file(GLOB input_validators LIST_DIRECTORIES true ${package}/input_validators/*)
foreach(folder ${input_validators})
  file(COPY ${INPUT_VALIDATION} DESTINATION ${folder})
endforeach()

# The zip holds the package's files at its top, as a judge's import expects.
file(GLOB entries RELATIVE ${package} ${package}/*)
list(SORT entries)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip -- ${entries}
  WORKING_DIRECTORY ${package} RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "${zip} could not be written")
endif()
