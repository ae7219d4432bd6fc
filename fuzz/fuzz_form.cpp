// Fuzz target: the line editor and whole forms fed with key bytes. The first byte picks
// the form; the rest are the keys. Whatever is typed, a confirmed form holds only values
// within its fields' ranges.
#include <cstdint>
#include <cstdlib>

#include "dialogs/oscillator_setup.hpp"
#include "fuzz_support.hpp"
#include "grid/grid_view.hpp"
#include "realtime/realtime_dialog.hpp"
#include "textui/form.hpp"
#include "timecourse/sequence_view.hpp"

namespace {

zirp::Form pickForm(std::uint8_t choice) {
  switch (choice % 6) {
    case 0:
      return zirp::oscillatorSetupForm();
    case 1:
    case 2:
    case 3:
      return zirp::realtimeSetupForm(static_cast<zirp::RunMode>(choice % 6 - 1));
    case 4:
      return zirp::sequenceSetupForm();
    default:
      return zirp::gridSetupForm(300);
  }
}

void checkConfirmed(const zirp::Form& form) {
  for (const zirp::FormField& f : form) {
    if (f.label.empty()) break;
    if (f.kind == zirp::WholeNumberField) {
      long value = 0;
      if (!zirp::parseWholeNumber(f.valueText, value) || value < f.intMin || value > f.intMax) {
        std::abort();
      }
    } else if (f.kind == zirp::RealNumberField) {
      double value = 0;
      if (!zirp::parseRealNumber(f.valueText, value) || value < f.realMin || value > f.realMax) {
        std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  zirp::fuzz::BoundedFrontend frontend(60'000'000);
  zirp::fuzz::freshMachine(&frontend, 1);
  zirp::machine().script = zirp::fuzz::rawKeys(data + 1, size - 1);
  try {
    zirp::Form form = pickForm(data[0]);
    if (data[0] >= 128) {
      // The line editor alone, on a field of the width the forms use.
      std::string value = "12.5";
      zirp::editLine(4, 3, "Wert", 7, 1, value, 10, 15, 0);
    } else if (zirp::editForm(form, 5, 3)) {
      checkConfirmed(form);
    }
  } catch (const zirp::ProgramExit&) {
    // The keys ran out (or the time bound was reached) inside the form.
  }
  zirp::machine().frontend = nullptr;
  return 0;
}
