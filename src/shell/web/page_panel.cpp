// What the page shows beside the canvas: the panel's content as JSON, and the settings
// and seed of the run for the page's "link to this setup". Called by the page between
// the program's steps.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "model/settings.hpp"
#include "model/settings_table.hpp"
#include "panel/panel.hpp"
#include "platform/numbers.hpp"
#include "shell/web/page_state.hpp"

namespace {

void appendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

void appendJsonNumber(std::string& out, double value) {
  out += zirp::shortestReal(value);
}

void appendJsonNumbers(std::string& out, const std::vector<double>& values) {
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonNumber(out, values[i]);
  }
  out += ']';
}

std::string panelJson(const zirp::PanelContent& content) {
  std::string out = "{\"title\":";
  appendJsonString(out, content.screenTitle);
  out += ",\"status\":";
  appendJsonString(out, content.status);
  out += ",\"hint\":";
  appendJsonString(out, content.hint);
  out += ",\"sections\":[";
  for (std::size_t s = 0; s < content.sections.size(); ++s) {
    const zirp::PanelSection& section = content.sections[s];
    if (s > 0) out += ',';
    out += "{\"title\":";
    appendJsonString(out, section.title);
    out += ",\"lines\":[";
    for (std::size_t l = 0; l < section.lines.size(); ++l) {
      const zirp::PanelLine& line = section.lines[l];
      if (l > 0) out += ',';
      out += "{\"kind\":" + std::to_string(static_cast<int>(line.kind)) + ",\"label\":";
      appendJsonString(out, line.label);
      out += ",\"text\":";
      appendJsonString(out, line.text);
      out += ",\"colour\":" + std::to_string(line.colour) + "}";
    }
    out += "]}";
  }
  const zirp::PanelReadout& r = content.readout;
  out += "],\"readout\":{\"shown\":";
  out += r.shown ? "true" : "false";
  out += ",\"known\":";
  out += r.known ? "true" : "false";
  out += ",\"title\":";
  appendJsonString(out, r.title);
  out += ",\"r1Label\":";
  appendJsonString(out, r.r1Label);
  out += ",\"r2Label\":";
  appendJsonString(out, r.r2Label);
  for (const auto& [name, value] :
       {std::pair{"r1", r.r1}, std::pair{"r2", r.r2}, std::pair{"r1Mean", r.r1Mean},
        std::pair{"r2Mean", r.r2Mean}, std::pair{"spanSeconds", r.spanSeconds}}) {
    out += std::string(",\"") + name + "\":";
    appendJsonNumber(out, value);
  }
  out += ",\"r1History\":";
  appendJsonNumbers(out, r.r1History);
  out += ",\"r2History\":";
  appendJsonNumbers(out, r.r2History);
  out += ",\"caption\":";
  appendJsonString(out, r.caption);
  out += "}}";
  return out;
}

std::string gPanel;
std::string gSetup;

}  // namespace

extern "C" {

// The panel of what the program shows now, as JSON; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zirp_web_panel() {
  gPanel = panelJson(zirp::currentPanelContent(false));
  return gPanel.c_str();
}

// The activity's change counter: the page asks for the panel again only when it moved or
// a readout runs.
EMSCRIPTEN_KEEPALIVE unsigned zirp_web_activity_serial() {
  return zirp::activity().serial;
}

// "seed=N&settings=NAME=VALUE,..." for a link that starts this setup again: the seed the
// program started with and every setting that differs from its default.
EMSCRIPTEN_KEEPALIVE const char* zirp_web_setup() {
  const zirp::SimSettings defaults{};
  std::string settings;
  for (const zirp::SettingInfo& setting : zirp::settingsTable()) {
    if (setting.read(zirp::simSettings()) == setting.read(defaults)) continue;
    if (!settings.empty()) settings += ',';
    settings += std::string(setting.name) + "=" + zirp::settingText(setting, zirp::simSettings());
  }
  gSetup = "seed=" + std::to_string(zirp::pageStartSeed());
  if (!settings.empty()) gSetup += "&settings=" + settings;
  return gSetup.c_str();
}
}
