# make uninstall: removes each file that the last installation from this build
# folder wrote, as its install_manifest.txt lists them, under the same DESTDIR
# (from the environment, as make install takes it), then the project's own
# folders that this leaves empty.
#   cmake -DMANIFEST=build-install/install_manifest.txt -P uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} does not exist: nothing was installed from this build folder (make install writes it)")
endif()
file(STRINGS "${MANIFEST}" installed)
set(folders "")
foreach(listed ${installed})
  set(file "$ENV{DESTDIR}${listed}")
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  else()
    message(STATUS "Already gone: ${file}")
  endif()
  cmake_path(GET file PARENT_PATH folder)
  list(APPEND folders "${folder}")
endforeach()
# Only the project's own folders, share/checkers/ with its checkers' folders
# and share/doc/checkers/: bin/ or share/man/man1/ may hold others' files, or
# be needed empty, whatever the prefix is named (/opt/checkers/bin stays).
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
  if(folder MATCHES "/share/(doc/)?checkers(/[^/]*)?$" AND IS_DIRECTORY "${folder}")
    file(GLOB left "${folder}/*" "${folder}/.*")
    if(NOT left)
      message(STATUS "Removing ${folder}/")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
file(REMOVE "${MANIFEST}")
