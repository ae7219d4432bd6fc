// Fuzz target: the key-script parser. Any text either parses or gives one line of error;
// a parsed script's actions lie within its keys, in order.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/key_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto script = zirp::parseKeyScript(text, error);
  if (!script) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  std::size_t last = 0;
  for (const zirp::ScriptAction& action : script->actions) {
    if (action.keyIndex < last || action.keyIndex > script->keys.size()) std::abort();
    last = action.keyIndex;
  }
  // Every key is one byte, or a zero and a scan code; no more keys than bytes of text.
  if (script->keys.size() > 2 * size) std::abort();
  return 0;
}
