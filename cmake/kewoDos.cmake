# kewo_add_dos_program(NAME [NESTED_COMMENTS] [MODEL NAME] [INCLUDE_DIRS DIR...] SOURCE...)
#
# A program written for the DOS compilers of its time, built as it stands:
# .C and .c as C in gnu89 with the old forms as warnings, .CPP/.cpp/... as
# C++ with -fpermissive, the DOS headers (include/dos) first, the prelude of
# the old compilers' words read before each source, strings kept in code
# page 437, and linked with kewo::kewo. Each source is first copied by
# `kewo-cc --prepare`: the text after a Ctrl+Z goes, and #include names,
# with \ read as /, are matched without regard to case in the including
# file's directory and in INCLUDE_DIRS; #line keeps messages on the user's
# file. Other files among the sources (objects, libraries) are linked.
# NESTED_COMMENTS lets a comment hold comments, as the old compilers' option
# did; MODEL (tiny, small, medium, compact, large: the default, huge) names
# the memory model whose macro (__LARGE__ ...) the program's guards test.
# The program's own file calls read DOS paths (\ as /, any case, drive
# letters of KEWO_DRIVES): the link wraps them.
#
# kewo_add_dos_program(NAME WEB [NESTED_COMMENTS] [MODEL NAME] [INCLUDE_DIRS DIR...]
#                      [FILES PATH...] SOURCE...)
#
# The same program as a web page, as `kewo-cc --web` makes it: the folder
# NAME in the current binary directory gets index.html and what it loads,
# named after the first source as kewo-cc names them (GAME.js, GAME.wasm,
# GAME.worker.js; GAME.data, drive C:, with FILES: files and folders put on
# it by name). The target NAME builds it with every build. It needs
# a kewo-cc whose build tree has its web build (`make web`); any other says
# so when the page is built.
function(kewo_add_dos_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NESTED_COMMENTS;WEB" "MODEL" "INCLUDE_DIRS;FILES")
  if(arg_FILES AND NOT arg_WEB)
    message(FATAL_ERROR "kewo_add_dos_program(${name}): FILES is for WEB pages")
  endif()
  set(prepare_flags "")
  if(arg_NESTED_COMMENTS)
    set(prepare_flags --nested-comments)
  endif()
  if(NOT arg_MODEL)
    set(arg_MODEL large)
  endif()
  string(TOLOWER "${arg_MODEL}" model)
  if(NOT model MATCHES "^(tiny|small|medium|compact|large|huge)$")
    message(FATAL_ERROR "kewo_add_dos_program(${name}): MODEL ${arg_MODEL}: tiny, small, medium, compact, large or huge")
  endif()
  if(arg_WEB)
    kewo_dos_page_(${name} ${model} "${arg_NESTED_COMMENTS}" "${arg_INCLUDE_DIRS}" "${arg_FILES}"
                   ${arg_UNPARSED_ARGUMENTS})
    return()
  endif()
  string(TOUPPER "${model}" model)
  get_property(dos_include GLOBAL PROPERTY KEWO_DOS_INCLUDE_DIR)
  get_property(cflags GLOBAL PROPERTY KEWO_DOS_C_FLAGS)
  get_property(cxxflags GLOBAL PROPERTY KEWO_DOS_CXX_FLAGS)
  set(dirs "")
  set(abs_dirs "")
  foreach(d IN LISTS arg_INCLUDE_DIRS)
    get_filename_component(a "${d}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND dirs -I "${a}")
    list(APPEND abs_dirs "${a}")
  endforeach()
  set(copies "")
  set(others "")
  set(n 0)
  foreach(src IN LISTS arg_UNPARSED_ARGUMENTS)
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(base "${abs}" NAME_WLE)
    get_filename_component(ext "${abs}" LAST_EXT)
    string(TOLOWER "${ext}" ext)
    if(ext STREQUAL ".c")
      set(lang c)
    elseif(ext MATCHES "^\\.(cpp|cc|cxx|cp|c\\+\\+)$")
      set(lang cpp)
    else()
      list(APPEND others "${abs}")
      continue()
    endif()
    math(EXPR n "${n} + 1")
    set(copy "${CMAKE_CURRENT_BINARY_DIR}/kewo-dos/${name}/${n}/${base}.${lang}")
    add_custom_command(OUTPUT "${copy}"
      COMMAND kewo::kewo-cc --prepare "${abs}" "${copy}" "${copy}.d" ${dirs} ${prepare_flags}
      DEPENDS "${abs}"
      DEPFILE "${copy}.d"
      COMMENT "Preparing ${src} for a DOS build"
      VERBATIM)
    list(APPEND copies "${copy}")
  endforeach()
  add_executable(${name} ${copies} ${others})
  target_link_libraries(${name} PRIVATE kewo::kewo)
  target_include_directories(${name} BEFORE PRIVATE "${dos_include}" ${abs_dirs})
  target_compile_options(${name} PRIVATE
    "$<$<COMPILE_LANGUAGE:C>:${cflags}>" "$<$<COMPILE_LANGUAGE:CXX>:${cxxflags}>"
    "SHELL:-include \"${dos_include}/kewo-dos-prelude.h\"")
  target_compile_definitions(${name} PRIVATE __${model}__=1)
  set(wraps "")
  foreach(f fopen freopen open creat access stat remove unlink rename mkdir rmdir chdir getcwd)
    list(APPEND wraps "-Wl,--wrap=${f}")
  endforeach()
  # The machine is linked even into a program that calls none of it.
  target_link_options(${name} PRIVATE ${wraps} "-Wl,-u,kewo_dos_machine")
  set_target_properties(${name} PROPERTIES C_STANDARD 90 C_STANDARD_REQUIRED ON C_EXTENSIONS ON)
endfunction()

# WEB: kewo-cc --web at build time, rerun when a source or a file changes.
function(kewo_dos_page_ name model nested include_dirs files)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  set(args --web --model=${model})
  if(nested)
    list(APPEND args --nested-comments)
  endif()
  foreach(d IN LISTS include_dirs)
    get_filename_component(a "${d}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND args -I "${a}")
  endforeach()
  set(depends "")
  foreach(src IN LISTS ARGN)
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND args "${abs}")
    list(APPEND depends "${abs}")
  endforeach()
  if(files)
    list(APPEND args --files)
    foreach(f IN LISTS files)
      get_filename_component(abs "${f}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      list(APPEND args "${abs}")
      if(IS_DIRECTORY "${abs}")
        file(GLOB_RECURSE inside CONFIGURE_DEPENDS "${abs}/*")
        list(APPEND depends ${inside})
      else()
        list(APPEND depends "${abs}")
      endif()
    endforeach()
  endif()
  add_custom_command(OUTPUT "${out}/index.html"
    COMMAND kewo::kewo-cc ${args} -o "${out}"
    DEPENDS ${depends}
    COMMENT "Building the web page ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${out}/index.html")
endfunction()
