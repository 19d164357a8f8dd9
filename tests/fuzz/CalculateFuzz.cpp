// The Calculate command behind a window whose six boxes hold fuzzed texts, with a context that
// cancels after a few chunks of steps. The input is the mode, the decimal separator and the
// number of chunks allowed (one character each), then the six box texts, one a line.
// Beside "no crash": only a floating-point error or the cancel escapes the command; a stopped or
// broken-off command writes no box; a finished one writes exactly one, a planned box whose old
// text did not convert, and its new text converts back.
#include <optional>
#include <vector>

#include "FuzzSupport.h"
#include "command/Calculate.h"
#include "command/TextWindow.h"

namespace {

using namespace quorsel;

class TCancellingContext : public TSolverContext {
 public:
  TCancellingContext(TNumberFormat format, std::size_t chunks)
      : TSolverContext(std::move(format)), chunks_(chunks) {}
  // Whatever a solver reports has its words in the command's table.
  void ShowNotice(const TNotice& notice) override {
    QUORSEL_FUZZ_CHECK(!MessageText(notice, Format()).empty(), "a notice without words");
  }
  bool CancelRequested() override { return ++asked_ > chunks_; }

 private:
  std::size_t chunks_;
  std::size_t asked_ = 0;
};

bool Converts(TBox box, const std::string& text, const TNumberFormat& format) {
  if (box == TBox::LabeKolikrat) return TextToInt32(text).has_value();
  return TextToDouble(text, format).has_value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::TInputReader input(data, size);
  TTextWindow window;
  window.ModeIndex = static_cast<int>(input.Choice(3));
  const TNumberFormat& format = fuzz::Separators()[input.Choice(fuzz::Separators().size())];
  TCancellingContext context(format, 1 + input.Choice(4));
  input.Line();                                                // the rest of the line of choices
  for (std::string& text : window.Boxes) text = input.Line();  // as typed, before the box rule
  const std::array<std::string, 6> typed = window.Boxes;

  std::optional<TCalculateOutcome> outcome;
  try {
    outcome = Calculate(window, context);
  } catch (const TFloatError& error) {
    QUORSEL_FUZZ_CHECK(!FaultText(error.Fault()).empty(), "a fault without words");
  } catch (const TCancelled&) {
  } catch (const std::exception& error) {
    QUORSEL_FUZZ_CHECK(false, std::string("escaped: ") + error.what());
  }

  // The growth cap, where the types are never reached, is written as any result.
  if (outcome != TCalculateOutcome::Written && outcome != TCalculateOutcome::Unreached) {
    QUORSEL_FUZZ_CHECK(window.Writes == 0, "a stopped command wrote " + window.Result);
    return 0;
  }
  QUORSEL_FUZZ_CHECK(window.Writes == 1, std::to_string(window.Writes) + " writes");
  const TBox box = *window.Written;
  const std::string& text = window.Result;
  const std::string old = typed[TTextWindow::Index(box)];
  QUORSEL_FUZZ_CHECK(
      box == TBox::LabelNovyTokenu || box == TBox::LabelNovyTypu || box == TBox::LabeKolikrat,
      text);
  QUORSEL_FUZZ_CHECK(!Converts(box, old, format), "overwrote '" + old + "' with " + text);
  QUORSEL_FUZZ_CHECK(Converts(box, text, format), text);
  return 0;
}
