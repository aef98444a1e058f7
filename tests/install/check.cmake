# The installed tree serves a C program in both ways that users link it, and the README's example
# builds and runs against it.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
run(${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}")

# find_package
run(${CMAKE_COMMAND} -S "${SOURCE}/consumer" -B "${WORK}/cmake" -G "${GENERATOR}"
    -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_PREFIX_PATH=${PREFIX}")
run(${CMAKE_COMMAND} --build "${WORK}/cmake")
run("${WORK}/cmake/consumer")
if(NOT output MATCHES "oxaVC .* SAD 0")
  message(FATAL_ERROR "unexpected output: ${output}")
endif()

# pkg-config
set(ENV{PKG_CONFIG_PATH} "${PREFIX}/lib/pkgconfig:${PREFIX}/lib/x86_64-linux-gnu/pkgconfig")
run(pkg-config --cflags --libs oxavc)
string(STRIP "${output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
file(MAKE_DIRECTORY "${WORK}/pkg")
run(${C_COMPILER} -std=c99 -Wall -Werror "${SOURCE}/consumer/consumer.c" -o "${WORK}/pkg/consumer" ${flags})
run(pkg-config --variable=libdir oxavc)
string(STRIP "${output}" libdir)
set(ENV{LD_LIBRARY_PATH} "${libdir}")
run("${WORK}/pkg/consumer")
if(NOT output MATCHES "oxaVC .* SAD 0")
  message(FATAL_ERROR "unexpected output: ${output}")
endif()

# The example of the README, as it stands there.
file(READ "${README}" readme)
if(NOT readme MATCHES "```c\n(.*int main[^`]*)```")
  message(FATAL_ERROR "no C example in ${README}")
endif()
file(WRITE "${WORK}/pkg/readme.c" "${CMAKE_MATCH_1}")
run(${C_COMPILER} -std=c99 -Wall -Werror "${WORK}/pkg/readme.c" -o "${WORK}/pkg/readme" ${flags})
run("${WORK}/pkg/readme")
if(NOT output MATCHES "oxaVC.*: SAD 0")
  message(FATAL_ERROR "unexpected output of the README's example: ${output}")
endif()
