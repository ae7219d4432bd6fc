// A file of settings: a summary table's row (its header names the columns, the first row
// holds the values; empty values are left out) or lines NAME=VALUE, so that a lesson or a
// paper's figure is one file that both programs start from.
#pragma once

#include <string>
#include <vector>

#include "model/settings.hpp"
#include "model/settings_table.hpp"

namespace zirp {

struct SettingAssignment {
  const SettingInfo* setting;
  std::string value;  // as written; checked by applySetting
};

// Reads `path`: false with "PATH: line N: what is wrong" in `error`. Columns of a summary
// that are not settings are skipped; in a NAME=VALUE file an unknown name is refused.
bool readSettingsFile(const std::string& path, std::vector<SettingAssignment>& read,
                      std::string& error);

// Checks `value` against the setting's kind and range (booleans 0/1/true/false, whole
// numbers and reals in plain decimal) and stores it; false otherwise.
bool applySetting(SimSettings& settings, const SettingInfo& setting, const std::string& value);

// What the setting takes: "0, 1, true or false", "a whole number from 1 to 200", ...
std::string settingRangeText(const SettingInfo& setting);
// One line of a program's --help: name, range, unit and default.
std::string settingHelpLine(const SettingInfo& setting);

// The fields of one CSV line of a summary table (no quoting: no field holds a comma).
std::vector<std::string> splitFields(const std::string& line);

}  // namespace zirp
