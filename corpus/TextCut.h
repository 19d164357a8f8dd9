// Where running text may be cut into pieces for the counting threads without changing its words:
// at a line break, after white space or punctuation that Unicode's word boundary rules always
// break around, or, in a long run of a script written without spaces, at a word boundary ICU's
// dictionaries agree on. Uses ICU.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "corpus/IcuWordBreak.h"

namespace quorsel {

class TTextCut {
 public:
  // The end of the longest piece `bytes` may give: after its last line break, or else after the
  // last white space or punctuation that ends a word, or else at a dictionary word boundary near
  // the end. 0 when the piece must grow. The bytes before `from` hold no line break and no such
  // white space or punctuation.
  std::size_t Cut(std::string_view bytes, std::size_t from);

 private:
  std::size_t AfterSeparator(std::string_view bytes, std::size_t from) const;
  std::size_t AtDictionaryBoundary(std::string_view bytes);
  // The boundaries ICU finds in bytes[begin, end), as byte offsets, without begin and end.
  std::vector<std::size_t> Boundaries(std::string_view bytes, std::size_t begin, std::size_t end);

  TIcuWordBreak words_;  // the counting threads' iterator
};

}  // namespace quorsel
