# Building DOS programs as they stand: kewo-cc, its configuration for the
# build tree and the install tree, kewo_add_dos_program and kewo.pc.
include(CheckCCompilerFlag)
include(CheckCXXCompilerFlag)
include(GNUInstallDirs)

# The old forms stay warnings; gcc 14 makes several of them errors, and older
# compilers do not know every name (an unknown -Wno-error= is itself an error).
set(KEWO_DOS_C_FLAGS "")
foreach(w implicit-int implicit-function-declaration int-conversion incompatible-pointer-types
          return-mismatch declaration-missing-parameter-type)
  string(MAKE_C_IDENTIFIER "KEWO_C_HAS_${w}" var)
  check_c_compiler_flag(-Wno-error=${w} ${var})
  if(${var})
    list(APPEND KEWO_DOS_C_FLAGS -Wno-error=${w})
  endif()
endforeach()
# A value-less return in an int function is silent in gnu89 for gcc; clang
# warns whatever the dialect, and for asm's AX returns, always.
check_c_compiler_flag(-Wno-return-type KEWO_C_HAS_NO_RETURN_TYPE)
if(KEWO_C_HAS_NO_RETURN_TYPE)
  list(APPEND KEWO_DOS_C_FLAGS -Wno-return-type)
endif()
# gnu89 alone says nothing of a call before any declaration: the warning
# shows where the program's own prototype or a header is missing.
list(APPEND KEWO_DOS_C_FLAGS -Wimplicit-function-declaration)
check_c_compiler_flag(-fpermissive KEWO_C_HAS_PERMISSIVE)
if(KEWO_C_HAS_PERMISSIVE)
  list(APPEND KEWO_DOS_C_FLAGS -fpermissive)
endif()
# C++ as the old compilers took it: narrowing in braces and string
# literals as char * are no errors.
set(KEWO_DOS_CXX_FLAGS -fpermissive -Wno-narrowing -Wno-write-strings)
# Strings keep their code-page-437 bytes: read as CP437, written back as CP437.
set(charset -finput-charset=CP437 -fexec-charset=CP437)
check_c_compiler_flag("${charset}" KEWO_C_HAS_CP437)
if(KEWO_C_HAS_CP437)
  list(APPEND KEWO_DOS_C_FLAGS ${charset})
  list(APPEND KEWO_DOS_CXX_FLAGS ${charset})
endif()

# A program's own definition of a library name wins, as the old linkers let
# it: the PC's functions a DOS program may well define itself are weak in
# the archive (most are weak in their sources already).
set(KEWO_DOS_WEAK delay sound nosound sleep gettime getdate inportb outportb inport outport inp outp
    bioskey biostime)
string(REPLACE ";" "\n" weak_list "${KEWO_DOS_WEAK}")
file(WRITE ${PROJECT_BINARY_DIR}/kewo-dos-weak.txt "${weak_list}\n")
if(CMAKE_OBJCOPY)
  add_custom_command(TARGET kewo_pc POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --weaken-symbols=${PROJECT_BINARY_DIR}/kewo-dos-weak.txt $<TARGET_FILE:kewo_pc>
    VERBATIM)
endif()

set_property(GLOBAL PROPERTY KEWO_DOS_INCLUDE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/include/dos)
set_property(GLOBAL PROPERTY KEWO_DOS_C_FLAGS ${KEWO_DOS_C_FLAGS})
set_property(GLOBAL PROPERTY KEWO_DOS_CXX_FLAGS ${KEWO_DOS_CXX_FLAGS})

# kewo-cc finds its configuration next to itself, or installed, relative to itself.
add_executable(kewo-cc ${CMAKE_CURRENT_SOURCE_DIR}/tools/kewo-cc.cpp)
target_compile_options(kewo-cc PRIVATE ${KEWO_WARNINGS})
# Inline assembly's translator, a library of its own so tests can reach it.
add_library(kewo_asm2c STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tools/asm2c/asm2c.cpp)
target_include_directories(kewo_asm2c PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tools)
target_compile_options(kewo_asm2c PRIVATE ${KEWO_WARNINGS})
target_link_libraries(kewo-cc PRIVATE kewo_asm2c)
file(RELATIVE_PATH conf_rel /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR}/kewo/kewo-cc.conf)
target_compile_definitions(kewo-cc PRIVATE KEWO_CC_INSTALLED_CONF="${conf_rel}")
set_target_properties(kewo-cc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# A build tree's kewo-cc is usable once built: it links these.
add_dependencies(kewo-cc kewo_toolkit kewo_pc kewo_host)
add_executable(kewo::kewo-cc ALIAS kewo-cc)

# What both configurations share: compilers, flags, system libraries.
set(common "version=${PROJECT_VERSION}\ncc=${CMAKE_C_COMPILER}\ncxx=${CMAKE_CXX_COMPILER}\ncflag=-std=gnu89\n")
foreach(f ${KEWO_DOS_C_FLAGS})
  string(APPEND common "cflag=${f}\n")
endforeach()
foreach(f ${KEWO_DOS_CXX_FLAGS})
  string(APPEND common "cxxflag=${f}\n")
endforeach()
set(system_libs "")
foreach(l ${SDL2_LINK_LIBRARIES} ${SDL2_LDFLAGS_OTHER} ${PNG_LIBRARIES} ${ZLIB_LIBRARIES} -lm)
  string(APPEND system_libs "lib=${l}\n")
endforeach()
if(KEWO_SANITIZE)
  string(APPEND system_libs "lib=-fsanitize=address,undefined\n")
endif()

set(src ${CMAKE_CURRENT_SOURCE_DIR})
set(kewo_libs "")
foreach(t kewo_toolkit kewo_pc kewo_host kewo_pc kewo_host)
  string(APPEND kewo_libs "lib=$<TARGET_FILE:${t}>\n")
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/kewo-cc.conf CONTENT
"# kewo-cc in the build tree
${common}include=${src}/include/dos
include=${src}/include
prelude=${src}/include/dos/kewo-dos-prelude.h
${kewo_libs}${system_libs}")

# Installed: paths relative to the configuration's own directory.
file(RELATIVE_PATH up /${CMAKE_INSTALL_LIBDIR}/kewo /)
set(kewo_libs "")
foreach(t kewo_toolkit kewo_pc kewo_host kewo_pc kewo_host)
  string(APPEND kewo_libs "lib=@/${up}${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${t}>\n")
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/kewo-cc-installed.conf CONTENT
"# kewo-cc installed
${common}include=@/${up}${CMAKE_INSTALL_INCLUDEDIR}/dos
include=@/${up}${CMAKE_INSTALL_INCLUDEDIR}
prelude=@/${up}${CMAKE_INSTALL_INCLUDEDIR}/dos/kewo-dos-prelude.h
${kewo_libs}${system_libs}")

# kewo.pc for plain Makefiles: an ordinary build against the toolkit, and
# in dos_cflags the settings of a DOS build.
file(RELATIVE_PATH KEWO_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
list(JOIN KEWO_DOS_C_FLAGS " " KEWO_DOS_C_FLAGS_SPACED)
set(KEWO_PC_SANITIZE "")
if(KEWO_SANITIZE)
  set(KEWO_PC_SANITIZE " -fsanitize=address,undefined")
endif()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/kewo.pc.in ${PROJECT_BINARY_DIR}/kewo.pc @ONLY)

include(${CMAKE_CURRENT_SOURCE_DIR}/cmake/kewoDos.cmake)

install(TARGETS kewo-cc EXPORT kewoTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/kewo-cc-installed.conf
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/kewo RENAME kewo-cc.conf)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/cmake/kewoDos.cmake DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kewo)
install(FILES ${PROJECT_BINARY_DIR}/kewo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
