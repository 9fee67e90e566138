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
function(kewo_add_dos_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NESTED_COMMENTS" "MODEL" "INCLUDE_DIRS")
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
