# The web build: the same PC, toolkit and programs compiled to WebAssembly
# with Emscripten, the program on a worker thread and the page as its host.
# Configured with emcmake; the font tables come from a native build first
# (KEWO_NATIVE_GENERATED, its generated/ folder), since its tools do not run here.
# Emscripten's ports (SDL2, libpng, zlib) would download at build time: none
# is used. The page is the host, snapshots are written without libpng and the
# speaker plays through the page's Web Audio.
set(KEWO_NATIVE_GENERATED "" CACHE PATH "generated/ of a native build (the font and stroke tables)")
if(NOT EXISTS "${KEWO_NATIVE_GENERATED}/font8x8.cpp")
  message(FATAL_ERROR "web build: set KEWO_NATIVE_GENERATED to a native build's generated/ folder "
                      "(build it first: make build)")
endif()
set(KEWO_WARNINGS -Wall -Wextra)

set(KEWO_WEB_FLAGS -pthread)
add_compile_options(${KEWO_WEB_FLAGS})
add_link_options(${KEWO_WEB_FLAGS})

file(GLOB_RECURSE pc_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/pc/*.cpp)
# The POSIX-only parts and what needs SDL2 or libpng: their web sides are in web/.
list(FILTER pc_sources EXCLUDE REGEX "/src/pc/(memory|png|platform_posix|bios/speaker|web/branch|web/pixel)\\.cpp$")
file(GLOB host_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/host/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/src/host/web/*.cpp)
list(FILTER host_sources EXCLUDE REGEX "/src/host/sdl[^/]*\\.cpp$")
file(GLOB toolkit_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/kewo/*.cpp)

# libc++ 14's containers have no constexpr constructors: the drawing state is
# made at start-up there rather than constant-initialised.
set_source_files_properties(src/pc/bgi/state.cpp PROPERTIES COMPILE_DEFINITIONS "constinit=")
add_library(kewo_pc STATIC ${pc_sources}
    ${KEWO_NATIVE_GENERATED}/font8x8.cpp ${KEWO_NATIVE_GENERATED}/font8x16.cpp
    ${KEWO_NATIVE_GENERATED}/font8x14.cpp ${KEWO_NATIVE_GENERATED}/strokes.cpp)
target_include_directories(kewo_pc PUBLIC include PRIVATE src/pc)
target_compile_options(kewo_pc PRIVATE ${KEWO_WARNINGS})
add_library(kewo_host STATIC ${host_sources})
target_include_directories(kewo_host PUBLIC include PRIVATE src/host)
target_compile_options(kewo_host PRIVATE ${KEWO_WARNINGS})
target_link_libraries(kewo_host PUBLIC kewo_pc)
target_link_libraries(kewo_pc PUBLIC kewo_host)
set_target_properties(kewo_pc kewo_host PROPERTIES LINK_INTERFACE_MULTIPLICITY 3)
add_library(kewo_toolkit STATIC ${toolkit_sources})
target_include_directories(kewo_toolkit PUBLIC include)
target_compile_options(kewo_toolkit PRIVATE ${KEWO_WARNINGS})
target_link_libraries(kewo_toolkit PUBLIC kewo_pc)
add_library(kewo INTERFACE)
target_link_libraries(kewo INTERFACE kewo_toolkit kewo_pc kewo_host)

# A page: NAME.js, NAME.wasm and NAME.worker.js beside index.html.
# main's thread boots the PC before main (src/pc/web/platform_web.cpp);
# what the streams write to descriptors 1 and 2 reaches the screen (src/pc/bios/stdio.cpp).
set(KEWO_WEB_LINK -sPROXY_TO_PTHREAD -sINITIAL_MEMORY=128MB -Wl,--wrap=__call_main
    -Wl,--wrap=__wasi_fd_write -Wl,--wrap=write
    -sEXIT_RUNTIME=1 -sENVIRONMENT=web,worker
    -sPTHREAD_POOL_SIZE=3 "-sEXPORTED_RUNTIME_METHODS=['FS','ENV']"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_kewo_web_speaker']")
function(kewo_web_page target)
  target_link_options(${target} PRIVATE ${KEWO_WEB_LINK})
  set_target_properties(${target} PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${target})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${CMAKE_BINARY_DIR}/${target} -DNAME=${target}
            -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/index.html -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/webpage.cmake)
endfunction()

# A program's own code gets a call at every edge of its flow, where the
# page's clock has the program's thread serve the interrupts due while it
# runs its own code (src/pc/web/platform_web.cpp), and one before each load
# and store, which the VGA window takes those of A000 from while the card
# wants every access (src/pc/bios/vga_window.cpp); the libraries do not.
# The calls (src/pc/web/branch.cpp) and the program are optimised together at
# the link, which folds them into the program's loops; so is putpixel's inline
# path (src/pc/web/pixel.cpp), built without the checks since it touches only
# the library's memory.
set(KEWO_WEB_PROGRAM_FLAGS -fsanitize-coverage=trace-pc-guard,trace-loads,trace-stores -flto)
add_library(kewo_web_branch OBJECT src/pc/web/branch.cpp src/pc/web/pixel.cpp)
target_include_directories(kewo_web_branch PRIVATE include)
target_compile_options(kewo_web_branch PRIVATE ${KEWO_WARNINGS} -flto)

add_executable(TEST apps/test.cpp)
target_link_libraries(TEST PRIVATE kewo kewo_web_branch)
target_compile_options(TEST PRIVATE ${KEWO_WARNINGS} ${KEWO_WEB_PROGRAM_FLAGS})
kewo_web_page(TEST)

# What the page tests run besides TEST.
add_executable(waitkey tests/web/waitkey.cpp)
target_link_libraries(waitkey PRIVATE kewo kewo_web_branch)
target_compile_options(waitkey PRIVATE ${KEWO_WEB_PROGRAM_FLAGS})
kewo_web_page(waitkey)
add_executable(compute tests/web/compute.cpp)
target_link_libraries(compute PRIVATE kewo kewo_web_branch)
target_compile_options(compute PRIVATE ${KEWO_WEB_PROGRAM_FLAGS})
kewo_web_page(compute)

# kewo-cc --web: the native build's kewo-cc finds this beside itself. Clang
# takes the old programs' code-page-437 bytes as they stand (it has no
# -finput-charset but UTF-8).
get_filename_component(native_build ${KEWO_NATIVE_GENERATED} DIRECTORY)
set(src ${CMAKE_CURRENT_SOURCE_DIR})
set(conf "# kewo-cc --web, the web build at ${CMAKE_BINARY_DIR}
version=${PROJECT_VERSION}
cc=${CMAKE_C_COMPILER}
cxx=${CMAKE_CXX_COMPILER}
cflag=-std=gnu89
cflag=-pthread
cflag=-Wno-error=implicit-int
cflag=-Wno-error=implicit-function-declaration
cflag=-Wno-error=int-conversion
cflag=-Wno-error=incompatible-pointer-types
cflag=-Wno-invalid-source-encoding
cflag=-Wimplicit-function-declaration
cflag=-Wno-return-type
cxxflag=-pthread
cxxflag=-fpermissive
cxxflag=-Wno-narrowing
cxxflag=-Wno-write-strings
cxxflag=-Wno-invalid-source-encoding
include=${src}/include/dos
include=${src}/include
prelude=${src}/include/dos/kewo-dos-prelude.h
page=${src}/web/index.html
")
foreach(f ${KEWO_WEB_PROGRAM_FLAGS})
  string(APPEND conf "cflag=${f}\ncxxflag=${f}\n")
endforeach()
# What Debian's Emscripten needs offline, unless the caller set them.
foreach(v NODE_PATH EMSDK_PYTHON)
  if(DEFINED ENV{${v}})
    string(APPEND conf "env=${v}=$ENV{${v}}\n")
  endif()
endforeach()
string(APPEND conf "lib=$<JOIN:$<TARGET_OBJECTS:kewo_web_branch>,\nlib=>\n")
foreach(t kewo_toolkit kewo_pc kewo_host kewo_pc kewo_host)
  string(APPEND conf "lib=$<TARGET_FILE:${t}>\n")
endforeach()
foreach(f -pthread -O2 ${KEWO_WEB_LINK})
  string(APPEND conf "lib=${f}\n")
endforeach()
file(GENERATE OUTPUT ${native_build}/kewo-cc-web.conf CONTENT "${conf}")
