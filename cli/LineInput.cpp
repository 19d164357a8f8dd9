#include "cli/LineInput.h"

namespace quorsel {

bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // A file written on Windows read on POSIX, or opened in binary mode, keeps the CR.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace quorsel
