# The browser build (Emscripten): the libraries the engine links, built from
# Debian's sources by scripts/web-libs.sh into BRIMEL_WEB_LIBS, and the
# options every object and every program of the build takes.
#
# Every object is built with threads (the mixer and the decoders run on
# workers, so the page must be served cross-origin isolated), and every
# program with Emscripten's desktop GL emulation and Asyncify, which lets a
# program's own loop hand the browser its turn from deep inside it
# (platform/web/web.h).
set(BRIMEL_WEB_LIBS "" CACHE PATH "Prefix of the web build's libraries (scripts/web-libs.sh)")
if(NOT EXISTS "${BRIMEL_WEB_LIBS}/lib/libvorbisfile.a")
  message(FATAL_ERROR "BRIMEL_WEB_LIBS (${BRIMEL_WEB_LIBS}) must name the prefix scripts/web-libs.sh built")
endif()
add_compile_options(-pthread -fexceptions)
# Memory that grows while threads share it costs the JavaScript side a check
# at each access to it (Emscripten warns of that at every link); the engine's
# code is WebAssembly, and pictures up to the loader's cap need the room.
add_link_options(-pthread -fexceptions -Wno-pthreads-mem-growth)
set(VORBISFILE_INCLUDE_DIRS ${BRIMEL_WEB_LIBS}/include)

add_library(brimel_web INTERFACE)
target_include_directories(brimel_web INTERFACE $<BUILD_INTERFACE:${BRIMEL_WEB_LIBS}/include>)
target_link_libraries(brimel_web INTERFACE
  ${BRIMEL_WEB_LIBS}/lib/libpng16.a ${BRIMEL_WEB_LIBS}/lib/libjpeg.a ${BRIMEL_WEB_LIBS}/lib/libz.a
  ${BRIMEL_WEB_LIBS}/lib/libvorbisfile.a ${BRIMEL_WEB_LIBS}/lib/libvorbis.a
  ${BRIMEL_WEB_LIBS}/lib/libogg.a ${BRIMEL_WEB_LIBS}/lib/libsoxr.a)
target_link_options(brimel_web INTERFACE
  -sLEGACY_GL_EMULATION=1 -sMAX_WEBGL_VERSION=2 -sGL_UNSAFE_OPTS=0 -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sPTHREAD_POOL_SIZE=8 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=1gb -sINITIAL_MEMORY=64mb
  -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS,ccall)
install(TARGETS brimel_web EXPORT BrimelTargets)

# brimel_web_page(<target> [files...]): the page that runs a program
# (<output name>.html beside its .js), with the files it reads preloaded
# into the module's file system, at the root, where the program starts.
# brimel_web_preload(<target> files...) adds files later.
function(brimel_web_page target)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    set(dir ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(BRIMEL_PAGE_SCRIPT ${name}.js)
  configure_file(${PROJECT_SOURCE_DIR}/platform/web/page.html ${dir}/${name}.html @ONLY)
  set_target_properties(${target} PROPERTIES SUFFIX .js)
  brimel_web_preload(${target} ${ARGN})
endfunction()

function(brimel_web_preload target)
  foreach(file ${ARGN})
    get_filename_component(base ${file} NAME)
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${file}@/${base}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
  endforeach()
endfunction()
