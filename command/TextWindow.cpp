/*
 * Keeps the boxes as normalised texts: SetText also records the write, while Type leaves Result,
 * Written and Writes alone.
 */
#include "command/TextWindow.h"

#include "command/BoxText.h"

namespace quorsel {

void TTextWindow::SetText(TBox box, const std::string& text) {
  Result = Boxes[Index(box)] = NormalizedBoxText(text);
  Written = box;
  ++Writes;
}

void TTextWindow::Type(const std::array<std::string, 6>& texts) {
  for (std::size_t i = 0; i < Boxes.size(); ++i) Boxes[i] = NormalizedBoxText(texts[i]);
}

}  // namespace quorsel
