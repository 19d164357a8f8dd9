/*
 * Writes the program's messages to standard error, with ComplaintLine as the single place that
 * puts the name in front.
 */
#include "cli/Complaint.h"

#include <cstdio>

namespace quorsel {

std::string ComplaintLine(const std::string& text) {
  return std::string(kProgramName) + ": " + text;
}

void Complain(const std::string& text) {
  std::fprintf(stderr, "%s\n", ComplaintLine(text).c_str());
}

void Warn(const std::string& text) { Complain("warning: " + text); }

}  // namespace quorsel
