# Writes the language files of lang/ into one C++ source, so that the program carries
# its texts without reading a file at run time.
#   cmake -DOUTPUT=languages.cpp "-DFILES=a.lang;b.lang" -P embed_languages.cmake
set(body "// Generated from lang/*.lang by cmake/embed_languages.cmake; edit those files.\nnamespace zirp {\nstruct EmbeddedLanguage {\n  const char* code;\n  const char* text;\n};\nextern const EmbeddedLanguage kEmbeddedLanguages[];\nextern const int kEmbeddedLanguageCount;\nconst EmbeddedLanguage kEmbeddedLanguages[] = {\n")
set(count 0)
foreach(file ${FILES})
  get_filename_component(code "${file}" NAME_WE)
  file(READ "${file}" text)
  string(FIND "${text}" ")zirplang\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the delimiter )zirplang\"")
  endif()
  string(APPEND body "    {\"${code}\", R\"zirplang(${text})zirplang\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND body "};\nconst int kEmbeddedLanguageCount = ${count};\n}  // namespace zirp\n")
# Rewritten only when it changes, so that an unchanged build does not recompile it.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL body)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${body}")
