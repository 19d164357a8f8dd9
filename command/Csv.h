// Comma-separated values as RFC 4180 has them (fields in double quotes may hold separators,
// quotes doubled, and line breaks), with the separator taken from the header row: the first of
// tab, ";" and "," that occurs in it, so that a file with decimal commas can use ";". Lines may
// end with LF or CR LF; a UTF-8 byte-order mark before the header is skipped. Standard library.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace quorsel {

class TCsvReader {
 public:
  explicit TCsvReader(std::istream& in) : in_(in) {}

  // Reads the header row and takes its separator; false when the input is empty.
  bool ReadHeader(std::vector<std::string>& fields);
  // The next row; empty lines are skipped. False at the end of the input.
  bool ReadRow(std::vector<std::string>& fields);
  char Separator() const { return separator_; }
  // The input could not be read (beyond its end).
  bool Failed() const { return in_.bad(); }

 private:
  int Get();
  bool ReadRecord(std::vector<std::string>& fields);

  std::istream& in_;
  std::string line_;  // the header line, read ahead to find the separator
  std::size_t lineAt_ = 0;
  char separator_ = ',';
};

// `text` as one field: in double quotes, with its quotes doubled, when it holds the separator, a
// quote or a line break.
std::string CsvField(const std::string& text, char separator);

// The fields joined by the separator, and a line feed.
std::string CsvLine(const std::vector<std::string>& fields, char separator);

}  // namespace quorsel
