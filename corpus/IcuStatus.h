// ICU reports a failure through a status code; the corpus code turns one into an exception that
// names what failed, which the counting threads carry back to the caller.
#pragma once

#include <unicode/utypes.h>

#include <stdexcept>
#include <string>

namespace quorsel {

inline void CheckIcu(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

}  // namespace quorsel
