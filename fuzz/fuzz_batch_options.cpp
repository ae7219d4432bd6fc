// Fuzz target: the batch runner's option values and --set assignments. Each line of the
// input is tried as a plain decimal of every width and as NAME=VALUE under every mode. A
// number that is accepted must be the canonical text of its value; a refusal is one line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "batch/batch_run.hpp"
#include "model/settings.hpp"
#include "platform/plain_decimal.hpp"

namespace {

template <class Number>
void checkDecimal(const std::string& text, Number low, Number high) {
  const auto value = zirp::parsePlainDecimal<Number>(text, low, high);
  if (value && (std::to_string(*value) != text || *value < low || *value > high)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    const std::string line(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);

    checkDecimal<std::uint64_t>(line, 0, UINT64_MAX);
    checkDecimal<std::int64_t>(line, 0, zirp::kMaxBatchChirps);
    checkDecimal<std::int64_t>(line, INT64_MIN, INT64_MAX);
    checkDecimal<int>(line, 1, 16);
    checkDecimal<std::int16_t>(line, -100, 100);

    for (const zirp::BatchModeInfo& mode : zirp::batchModes()) {
      zirp::SimSettings settings;
      std::string error;
      if (!zirp::applyBatchSetting(settings, mode.mode, line, error) &&
          (error.empty() || error.find('\n') != std::string::npos)) {
        std::abort();
      }
    }
  }
  return 0;
}
