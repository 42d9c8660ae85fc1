// A print port that records every call, answers the dialog as scripted and
// fails any step on demand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "print/print_port.h"

namespace folvane::test {

using print::DialogResult;
using print::PrintCaps;
using print::PrintChoice;
using print::u32;

// One image handed to draw().
struct DrawnSheet {
  int x = 0, y = 0, dst_w = 0, dst_h = 0, iw = 0, ih = 0;
  std::vector<std::uint8_t> pixels;
  // Blue, green, red, alpha of one pixel.
  std::vector<std::uint8_t> at(int px, int py) const {
    const std::size_t i = (static_cast<std::size_t>(py) * static_cast<std::size_t>(iw) + static_cast<std::size_t>(px)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
};

class RecordingPrintPort final : public print::PrintPort {
 public:
  // What the dialog answers: print all pages once by default.
  DialogResult answer = [] {
    DialogResult r;
    r.outcome = DialogResult::Outcome::print;
    r.device = true;
    return r;
  }();
  PrintCaps device_caps{2480, 3508, 300, 300};
  // Step name ("startDoc", "startPage", "draw", "endPage", "endDoc") → the
  // call (1-based) that fails.
  std::map<std::string, int> fail;
  bool keep_pixels = false;
  // Runs while the dialog is "open".
  std::function<void()> on_dialog;
  // The progress answer (done, total) → go on; by default always.
  std::function<bool(u32, u32)> on_progress;
  std::vector<std::pair<u32, u32>> progress_seen;

  std::vector<std::string> calls;
  std::vector<DrawnSheet> drawn;
  u32 dialog_max_page = 0;
  std::string dialog_title;

  int count(const std::string& call) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
      return c == call || c.rfind(call + " ", 0) == 0;
    }));
  }

  DialogResult dialog(u32 max_page, const std::string& title) override {
    calls.push_back("dialog");
    dialog_max_page = max_page;
    dialog_title = title;
    if (on_dialog) on_dialog();
    return answer;
  }
  void release() override { calls.push_back("release"); }
  bool progress(u32 done, u32 total) override {
    progress_seen.emplace_back(done, total);
    return !on_progress || on_progress(done, total);
  }
  PrintCaps caps() override {
    calls.push_back("caps");
    return device_caps;
  }
  bool start_doc(const std::string& title) override { return step("startDoc", title); }
  bool start_page() override { return step("startPage"); }
  bool draw(int x, int y, int dst_w, int dst_h, const std::uint8_t* bgra, int iw, int ih) override {
    DrawnSheet sheet{x, y, dst_w, dst_h, iw, ih, {}};
    if (keep_pixels) sheet.pixels.assign(bgra, bgra + static_cast<std::size_t>(iw) * static_cast<std::size_t>(ih) * 4);
    drawn.push_back(std::move(sheet));
    return step("draw");
  }
  bool end_page() override { return step("endPage"); }
  bool end_doc() override { return step("endDoc"); }
  void abort_doc() override { calls.push_back("abortDoc"); }

 private:
  bool step(const std::string& name, const std::string& detail = {}) {
    calls.push_back(detail.empty() ? name : name + " " + detail);
    const int n = ++seen_[name];
    const auto it = fail.find(name);
    return it == fail.end() || it->second != n;
  }
  std::map<std::string, int> seen_;
};

}  // namespace folvane::test
