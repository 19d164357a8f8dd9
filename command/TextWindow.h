// The window of a calculation whose boxes are plain texts: the front ends without widgets (the
// command line, a row of a batch) and the tests see the Calculate command through it. Standard
// library and the command layer.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "command/Calculate.h"
#include "command/Messages.h"

namespace quorsel {

// Each box normalises what is written into it as the window's boxes do; the messages are kept
// in the order shown. A front end that shows messages as they come overrides ShowMessage.
class TTextWindow : public TCalculatorWindow, public TMessageContext {
 public:
  explicit TTextWindow(TNumberFormat format = {}) : TMessageContext(std::move(format)) {}

  std::string Text(TBox box) const override { return Boxes[Index(box)]; }
  int ItemIndex() const override { return ModeIndex; }
  std::string GrowthExponentText() const override { return GrowthExponent; }
  void SetText(TBox box, const std::string& text) override;
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }

  // Fills the boxes in the order of TBox with texts as typed, normalised as the boxes take them.
  void Type(const std::array<std::string, 6>& texts);

  static std::size_t Index(TBox box) { return static_cast<std::size_t>(box); }

  std::array<std::string, 6> Boxes;
  int ModeIndex = 0;            // the mode list's index, as the window's list gives it
  std::string GrowthExponent;   // as typed; empty for the model's own growth
  std::string Result;           // the text of the last write
  std::optional<TBox> Written;  // the box of the last write
  int Writes = 0;
  std::vector<std::string> Messages;
};

}  // namespace quorsel
