# vornel_folder_library(<name> <folder> [LINKS <targets>...] [EXCLUDE <files>...])
#
# Builds the sources of src/<folder> as the library vornel_<name>, linked to
# the given targets. The folder's headers are offered through an include
# tree of its own, build/include/<name>/<folder>/, that holds links to them
# and nothing else. A target that does not link vornel_<name> therefore
# cannot include them: "#include "files/channels.hpp"" in a folder that may
# not use the files fails to compile.
function(vornel_folder_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LINKS;EXCLUDE")
  set(source_dir ${PROJECT_SOURCE_DIR}/src/${folder})
  set(tree ${PROJECT_BINARY_DIR}/include/${name})

  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${source_dir}/*.hpp)
  foreach(header IN LISTS headers)
    get_filename_component(file_name ${header} NAME)
    file(CREATE_LINK ${header} ${tree}/${folder}/${file_name} SYMBOLIC)
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS ${source_dir}/*.cpp)
  foreach(excluded IN LISTS arg_EXCLUDE)
    list(REMOVE_ITEM sources ${source_dir}/${excluded})
  endforeach()

  set(target vornel_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${tree})
    target_link_libraries(${target} PUBLIC ${arg_LINKS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${tree})
    target_link_libraries(${target} INTERFACE ${arg_LINKS})
  endif()
endfunction()
