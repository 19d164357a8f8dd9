#include "command/Csv.h"

namespace quorsel {

int TCsvReader::Get() {
  const int c = lineAt_ < line_.size() ? static_cast<unsigned char>(line_[lineAt_++]) : in_.get();
  // A line end of any kind counts once, inside quotes too, for the line a quote opened in.
  if (c == '\r' || (c == '\n' && !afterCr_)) ++lineEnds_;
  afterCr_ = c == '\r';
  return c;
}

bool TCsvReader::ReadHeader(std::vector<std::string>& fields) {
  // The first line, up to its end of any kind, holds the separator.
  for (int c = in_.get(); c != EOF; c = in_.get()) {
    line_ += static_cast<char>(c);
    if (c == '\n' || c == '\r') break;
  }
  if (line_.empty()) return false;
  if (line_.starts_with("\xEF\xBB\xBF")) line_.erase(0, 3);
  for (const char candidate : {'\t', ';', ','}) {
    if (line_.find(candidate) != std::string::npos) {
      separator_ = candidate;
      break;
    }
  }
  return ReadRecord(fields);
}

bool TCsvReader::ReadRow(std::vector<std::string>& fields) {
  while (ReadRecord(fields)) {
    // A lone empty field is a blank line; a line with just a separator has two fields and is kept.
    if (fields.size() > 1 || !fields[0].empty()) return true;
  }
  return false;
}

bool TCsvReader::ReadRecord(std::vector<std::string>& fields) {
  fields.assign(1, std::string());
  if (unclosedQuoteLine_ != 0) return false;
  int c = Get();
  if (c == EOF) return false;
  bool quoted = false;
  std::uint64_t quoteLine = 0;
  for (; c != EOF; c = Get()) {
    std::string& field = fields.back();
    if (quoted) {
      if (c != '"') {
        field += static_cast<char>(c);
      } else if (const int next = Get(); next == '"') {
        field += '"';
      } else {
        quoted = false;
        if (next == EOF) return true;
        c = next;
      }
      if (quoted) continue;
    }
    if (c == '"' && field.empty()) {
      quoted = true;
      quoteLine = lineEnds_ + 1;
    } else if (c == separator_) {
      fields.emplace_back();
    } else if (c == '\n' || c == '\r') {
      // A CR ends its line at once: the input may keep the byte after it waiting while the row
      // is due. The LF of a CR LF is then an empty line, which ReadRow skips.
      return true;
    } else {
      field += static_cast<char>(c);
    }
  }
  if (quoted) {
    unclosedQuoteLine_ = quoteLine;
    return false;
  }
  return true;
}

std::string CsvField(const std::string& text, char separator) {
  if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
    return text;
  }
  std::string field = "\"";
  for (const char c : text) {
    // With ";" as separator, a"b;c becomes "a""b;c".
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

std::string CsvLine(const std::vector<std::string>& fields, char separator) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += separator;
    line += CsvField(fields[i], separator);
  }
  return line + '\n';
}

}  // namespace quorsel
