# add_resources(target NAME file [NAME file ...]): a library that links the
# given files into the program as named resources, found by FindResource.
function(add_resources target)
  set(args ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  set(files)
  set(pairs)
  while(args)
    list(POP_FRONT args name file)
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND files ${file})
    list(APPEND pairs "${name}=${file}")
  endwhile()
  string(REPLACE ";" "|" pairs_arg "${pairs}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} "-DPAIRS=${pairs_arg}" -DOUT=${out} -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    VERBATIM)
  # Objects, not an archive: the library that calls FindResource comes
  # after this one on the link line.
  add_library(${target} OBJECT ${out})
  target_link_libraries(${target} PRIVATE vcl testrs232_defaults)
endfunction()
