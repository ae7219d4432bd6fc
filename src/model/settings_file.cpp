// Reading a settings file.
#include "model/settings_file.hpp"

#include <fstream>

#include "platform/numbers.hpp"
#include "platform/plain_decimal.hpp"

namespace zirp {

namespace {}  // namespace

// Turns a settings file into a list of settings paired with their value texts, and separately
// checks one such text and stores it in a record. Reading only resolves names, so a bad value
// passes it and is refused when applySetting gets the pair. The range and help texts are worded
// from the same table entry that the check uses.
std::string settingRangeText(const SettingInfo& setting) {
  switch (setting.kind) {
    case SettingKind::Boolean:
      return "0, 1, true or false";
    case SettingKind::Whole:
      return "a whole number from " + std::to_string(static_cast<long>(setting.low)) + " to " +
             std::to_string(static_cast<long>(setting.high));
    case SettingKind::Real:
      break;
  }
  return "a number from " + formatReal(setting.low, 1, 1) + " to " + formatReal(setting.high, 1, 1);
}

std::string settingHelpLine(const SettingInfo& setting) {
  std::string name(setting.name);
  // Pads the name to 18 characters so that the ranges line up; a longer name would be cut off
  // here.
  name.resize(18, ' ');
  std::string line = "  " + name + settingRangeText(setting);
  if (!setting.unit.empty()) line.append(" [").append(setting.unit).append("]");
  return line + ", default " + settingText(setting, SimSettings{});
}

bool applySetting(SimSettings& settings, const SettingInfo& setting, const std::string& text) {
  double value = 0;
  switch (setting.kind) {
    case SettingKind::Boolean:
      if (text == "0" || text == "false") {
        value = 0;
      } else if (text == "1" || text == "true") {
        value = 1;
      } else {
        return false;
      }
      break;
    case SettingKind::Whole: {
      const auto whole = parsePlainDecimal<long>(text, static_cast<long>(setting.low),
                                                 static_cast<long>(setting.high));
      if (!whole) return false;
      value = static_cast<double>(*whole);
      break;
    }
    case SettingKind::Real:
      if (!parseReal(text, RealRule::Plain, value)) return false;
      break;
  }
  // Reals get their range check only here. Nothing has been stored yet, so a refused text leaves
  // the record unchanged.
  if (!settingInRange(setting, value)) return false;
  setting.store(settings, value);
  return true;
}

bool readSettingsFile(const std::string& path, std::vector<SettingAssignment>& read,
                      std::string& error) {
  // Pairs from an earlier call are dropped even if this one fails. After a failure further down,
  // the list can still hold the pairs of the lines before the bad one.
  read.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be opened";
    return false;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Binary mode can leave the carriage return of a CRLF line in place, where it would become
    // part of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.empty()) {
    error = path + ": line 1: the file is empty";
    return false;
  }
  if (lines[0].rfind("version,mode,seed,", 0) == 0) {
    // A summary table: the first row's settings.
    if (lines.size() < 2) {
      error = path + ": line 2: no row after the summary's header";
      return false;
    }
    const std::vector<std::string> names = splitFields(lines[0]), values = splitFields(lines[1]);
    // Names and values are matched by position, so equal counts are what keeps values[k] in bounds
    // below.
    if (names.size() != values.size()) {
      error = path + ": line 2: " + std::to_string(values.size()) + " fields, the header has " +
              std::to_string(names.size());
      return false;
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
      const SettingInfo* setting = findSetting(names[k]);
      if (setting != nullptr && !values[k].empty()) read.push_back({setting, values[k]});
    }
    return true;
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string where = path + ": line " + std::to_string(k + 1) + ": ";
    const std::string& line = lines[k];
    if (line.empty() || line[0] == '#') continue;  // blank lines and comments
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      error = where + "expected NAME=VALUE, not " + line;
      return false;
    }
    // The name is compared exactly, spaces included: "meanPeriod = 2000" looks up "meanPeriod "
    // and is refused. Only the first equals sign splits the line.
    const SettingInfo* setting = findSetting(line.substr(0, equals));
    if (setting == nullptr) {
      error = where + "no setting is called " + line.substr(0, equals);
      return false;
    }
    read.push_back({setting, line.substr(equals + 1)});
  }
  return true;
}

std::vector<std::string> splitFields(const std::string& line) {
  // Starting with one field keeps empty ones: "a,,b" gives three fields, "a," gives two and an
  // empty line gives one.
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace zirp
