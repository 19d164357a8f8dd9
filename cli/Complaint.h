// How quorsel-cli speaks on standard error: every line of its own begins with the program's
// name, written here alone. Standard library only.
#pragma once

#include <string>

namespace quorsel {

inline constexpr const char* kProgramName = "quorsel-cli";

// "quorsel-cli: TEXT", the line as standard error gets it, without its line end.
std::string ComplaintLine(const std::string& text);

// Writes ComplaintLine(text) and a line end to standard error.
void Complain(const std::string& text);

// Writes "quorsel-cli: warning: TEXT" and a line end to standard error.
void Warn(const std::string& text);

}  // namespace quorsel
