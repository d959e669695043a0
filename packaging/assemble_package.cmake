# Writes the problem package NAME into OUTPUT_DIR/NAME and OUTPUT_DIR/NAME.zip.
#   cmake -DNAME=... -DPACKAGE_SOURCE=... -DEXAMPLE=... -DVALIDATOR_SOURCES=a.cpp;b.cpp
#         -DBUILD_TEMPLATE=... -DINPUT_VALIDATION=... -DOUTPUT_DIR=... -P assemble_package.cmake
# The package is PACKAGE_SOURCE's files, then the sample taken from the example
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
