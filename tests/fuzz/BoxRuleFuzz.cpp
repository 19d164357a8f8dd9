// The box rule on any text. Beside "no crash": the text a box ends up with is the text without
// its leading "-" signs, with "0" turned into "1"; and the rule is idempotent: that text sets
// off no further rewrite.
#include "FuzzSupport.h"
#include "command/BoxText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorsel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string settled = NormalizedBoxText(text);

  const std::size_t firstKept = text.find_first_not_of('-');
  std::string expected = firstKept == std::string::npos ? std::string() : text.substr(firstKept);
  if (expected == "0") expected = "1";
  QUORSEL_FUZZ_CHECK(settled == expected, "'" + text + "' became '" + settled + "'");
  QUORSEL_FUZZ_CHECK(!NormaliserRewrite(settled), settled);
  QUORSEL_FUZZ_CHECK(NormalizedBoxText(settled) == settled, settled);
  return 0;
}
