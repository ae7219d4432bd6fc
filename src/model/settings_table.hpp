// The one table of the user's settings: for every field of SimSettings that a dialog, the
// batch runner's --set or a summary shows, its name, kind, range, unit and the modes that
// read it. The dialogs take their ranges from here, the batch runner its --set, its help
// and the summary's columns, so that none of them can disagree with another. A setting's
// default is the value SimSettings{} holds; it is not written a second time.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/run_mode.hpp"
#include "model/settings.hpp"

namespace zirp {

enum class SettingKind { Whole, Real, Boolean };

struct SettingInfo {
  std::string_view name;  // the field's name, as --set and the summary spell it
  SettingKind kind;
  double low, high;       // the range the dialogs allow, both ends included
  std::string_view unit;  // empty for booleans
  RunModeSet readBy;      // the modes whose run reads the setting
  double (*read)(const SimSettings&);
  void (*store)(SimSettings&, double);  // a value within the range
};

// Every setting, in the order of --help and of the summary's columns (the record's, but for
// the coefficients, which come below and above the jump in turn there).
std::span<const SettingInfo> settingsTable();
// The setting called `name`; a name that is not in the table is a programmer mistake.
const SettingInfo& settingNamed(std::string_view name);
// Null when there is no setting called `name`.
const SettingInfo* findSetting(std::string_view name);

inline bool readsSetting(const SettingInfo& setting, RunMode mode) {
  return (setting.readBy & runModeBit(mode)) != 0;
}
inline double settingDefault(const SettingInfo& setting) {
  return setting.read(SimSettings{});
}
// The setting's value in `settings` as text: a whole number or boolean (0 or 1) in
// decimal, a real in the shortest form that reads back as the same double.
std::string settingText(const SettingInfo& setting, const SimSettings& settings);

inline bool settingInRange(const SettingInfo& setting, double value) {
  return setting.low <= value && value <= setting.high;
}

}  // namespace zirp
