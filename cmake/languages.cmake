# The program's texts: one file per language in lang/, built into a generated source
# that a target adds with zirp_add_languages(target). A language is added by adding its
# file; nothing else changes.
file(GLOB ZIRP_LANGUAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lang/*.lang)
set(ZIRP_LANGUAGE_SOURCE ${CMAKE_BINARY_DIR}/generated/languages.cpp)
add_custom_command(OUTPUT ${ZIRP_LANGUAGE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ZIRP_LANGUAGE_SOURCE} -DLANG_DIR=${CMAKE_SOURCE_DIR}/lang
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_languages.cmake
  DEPENDS ${ZIRP_LANGUAGE_FILES} ${CMAKE_SOURCE_DIR}/cmake/embed_languages.cmake
  COMMENT "Language files")
function(zirp_add_languages target)
  target_sources(${target} PRIVATE ${ZIRP_LANGUAGE_SOURCE})
endfunction()
