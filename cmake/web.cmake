# The web page: the program compiled with Emscripten to WebAssembly, with the web front
# end in place of the window. Only what the page runs is built: no SDL, libpng, Cairo
# or CLI11, no tests or benchmarks (the browser tests drive build/web from the native
# build's CTest). Output: build/web/ holds the page, its script, the .js and the .wasm.
set(ZIRP_WEB_OUTPUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Folder of the served page")
set(ZIRP_UNIFONT_HEX "/usr/share/unifont/unifont.hex" CACHE FILEPATH "unifont.hex of the unifont package")
set(ZIRP_HERSHEY_DIR "/usr/share/hershey-fonts" CACHE PATH "Folder of the hershey-fonts-data package")

set(ZIRP_WEB_LINK_EXTRA "" CACHE STRING "More link options of the page (--profiling-funcs names functions in a profile)")

# Exceptions carry ProgramExit out of the shell, as on the desktop. Link-time optimisation
# inlines across the engine's files, which the browser does not do for us: the automaton
# steps about 8 % faster.
add_compile_options(-fexceptions -flto)

# Every folder of src/ but those of the window (SDL), of the batch runner and of the
# plotter (Cairo): a folder added later is part of the page unless it is named here.
file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(FILTER web_sources EXCLUDE REGEX "/src/(platform/sdl|batch|plot|fieldstats)/")
# libpng's writer, the desktop's screenshot names and the desktop's main have web
# counterparts in platform/web and shell/web.
list(FILTER web_sources EXCLUDE REGEX "/src/platform/(palette_png|screenshot)\\.cpp$")
list(FILTER web_sources EXCLUDE REGEX "/src/[a-z_]+/main\\.cpp$")

# The two fonts live in the page's memory file system at the paths the desktop reads.
add_executable(web_font_subset ${CMAKE_SOURCE_DIR}/tools/web_font_subset.cpp
                               ${CMAKE_SOURCE_DIR}/src/platform/cp437.cpp)
target_include_directories(web_font_subset PRIVATE ${CMAKE_SOURCE_DIR}/src)
# One file: Node 18 and later would fetch() a separate .wasm by path, which fails.
target_link_options(web_font_subset PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sSINGLE_FILE=1)
set(font_subset ${CMAKE_BINARY_DIR}/unifont-cp437.hex)
add_custom_command(OUTPUT ${font_subset}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:web_font_subset> ${ZIRP_UNIFONT_HEX} ${font_subset}
  DEPENDS web_font_subset ${ZIRP_UNIFONT_HEX}
  COMMENT "Glyphs of code page 437 from unifont")
add_custom_target(web_fonts DEPENDS ${font_subset})

add_executable(zirpenchor ${web_sources})
# The texts of every language, as the desktop carries them.
include(${CMAKE_SOURCE_DIR}/cmake/languages.cmake)
zirp_add_languages(zirpenchor)
add_dependencies(zirpenchor web_fonts)
target_include_directories(zirpenchor PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(zirpenchor PRIVATE
  ZIRP_UNIFONT_HEX="${ZIRP_UNIFONT_HEX}" ZIRP_HERSHEY_DIR="${ZIRP_HERSHEY_DIR}"
  ZIRP_VERSION="${PROJECT_VERSION}")
set_target_properties(zirpenchor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZIRP_WEB_OUTPUT})
target_link_options(zirpenchor PRIVATE
  ${ZIRP_WEB_LINK_EXTRA} -flto -fexceptions -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576 -sENVIRONMENT=web -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString']"
  "SHELL:--embed-file ${font_subset}@${ZIRP_UNIFONT_HEX}"
  "SHELL:--embed-file ${ZIRP_HERSHEY_DIR}/futural.jhf@${ZIRP_HERSHEY_DIR}/futural.jhf")
set_property(TARGET zirpenchor APPEND PROPERTY LINK_DEPENDS ${font_subset})

# The page and its script beside the program.
foreach(file index.html zirpenchor-page.js zirpenchor-page.css)
  if(EXISTS ${CMAKE_SOURCE_DIR}/web/${file})
    add_custom_command(TARGET zirpenchor POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/${file}
              ${ZIRP_WEB_OUTPUT}/${file})
  endif()
endforeach()
