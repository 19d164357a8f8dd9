// Text input read line by line, whichever platform wrote it: for the options that take their
// figures from a file or standard input. Standard library only.
#pragma once

#include <istream>
#include <string>

namespace quorsel {

// Reads the next line of `in` into `line` without its end, LF or CR LF (a CR anywhere else
// stays). False when no line was left.
bool ReadLine(std::istream& in, std::string& line);

}  // namespace quorsel
