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

# add_published_table(target file): the published table of the form class
# that the form description describes, written from it at build time as
# <file's name>.published.inc on the target's include path, so that the
# class's controls and handlers are bound by the names the form gives.
function(add_published_table target file)
  get_filename_component(file ${file} ABSOLUTE)
  get_filename_component(name ${file} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-published)
  set(out ${dir}/${name}.published.inc)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DFORM=${file} -DOUT=${out} -P ${PROJECT_SOURCE_DIR}/cmake/published_table.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/published_table.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
