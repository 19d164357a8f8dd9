// Comma-separated values as RFC 4180 has them (fields in double quotes may hold separators,
// quotes doubled, and line breaks), with the separator taken from the header row: the first of
// tab, ";" and "," that occurs in it, so that a file with decimal commas can use ";". Lines may
// end with LF, CR LF or CR alone (outside quotes); a UTF-8 byte-order mark before the header is
// skipped. Standard library.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace quorsel {

class TCsvReader {
 public:
  explicit TCsvReader(std::istream& in) : in_(in) {}

  // Reads the header row and takes its separator; false when the input is empty, or when its
  // first quote is never closed (UnclosedQuoteLine tells).
  bool ReadHeader(std::vector<std::string>& fields);
  // The next row; empty lines are skipped. False at the end of the input, and at a quote that
  // the input ends in before it is closed: that row is not a row.
  bool ReadRow(std::vector<std::string>& fields);
  char Separator() const { return separator_; }
  // The input could not be read (beyond its end).
  bool Failed() const { return in_.bad(); }
  // After a read gave false: the line (from 1) of a quote that the input's end left open, or 0.
  std::uint64_t UnclosedQuoteLine() const { return unclosedQuoteLine_; }

 private:
  int Get();
  bool ReadRecord(std::vector<std::string>& fields);

  std::istream& in_;
  std::string line_;  // the header line, read ahead to find the separator
  std::size_t lineAt_ = 0;
  char separator_ = ',';
  std::uint64_t lineEnds_ = 0;  // read so far, inside quotes or not; CR LF is one
  bool afterCr_ = false;        // the last byte read was a CR
  std::uint64_t unclosedQuoteLine_ = 0;
};

// `text` as one field: in double quotes, with its quotes doubled, when it holds the separator, a
// quote or a line break.
std::string CsvField(const std::string& text, char separator);

// The fields joined by the separator, and a line feed.
std::string CsvLine(const std::vector<std::string>& fields, char separator);

}  // namespace quorsel
