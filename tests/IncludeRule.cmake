# An include rule: no file of src/${FOLDER} includes a header of the folders in ${FORBIDDEN}
# (a ;-separated list), so that the includes between the folders run one way.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src/${FOLDER} ${SOURCE_DIR}/src/${FOLDER}/*.h
     ${SOURCE_DIR}/src/${FOLDER}/*.cpp)
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources found below ${SOURCE_DIR}/src/${FOLDER}")
endif()
set(offenders "")
foreach(source IN LISTS sources)
  foreach(forbidden IN LISTS FORBIDDEN)
    file(STRINGS ${SOURCE_DIR}/src/${FOLDER}/${source} includes
         REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${forbidden}/")
    foreach(line IN LISTS includes)
      string(APPEND offenders "\n  src/${FOLDER}/${source}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(offenders)
  message(FATAL_ERROR "src/${FOLDER} includes a folder above it:${offenders}")
endif()
message(STATUS "${count} files of src/${FOLDER} checked: none includes ${FORBIDDEN}")
