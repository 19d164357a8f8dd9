/*
 * Reads and writes separated values character by character. ReadHeader must come before ReadRow,
 * because it sets the separator and leaves its line in a buffer that Get empties before it turns
 * to the stream. A quoted header field can therefore run on into the following lines.
 */
#include "command/Csv.h"

namespace quorsel {

int TCsvReader::Get() {
  // The cast keeps bytes from 0x80 up positive, so none is mistaken for EOF.
  if (lineAt_ < line_.size()) return static_cast<unsigned char>(line_[lineAt_++]);
  return in_.get();
}

bool TCsvReader::ReadHeader(std::vector<std::string>& fields) {
  if (!std::getline(in_, line_)) return false;
  // Puts back the line feed that getline removed, so that ReadRecord stops at the end of the
  // header.
  if (!in_.eof()) line_ += '\n';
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
  int c = Get();
  if (c == EOF) return false;
  bool quoted = false;
  // The last character of the field came from outside quotes: only such a CR ends a line.
  bool lastBare = false;
  for (; c != EOF; c = Get()) {
    std::string& field = fields.back();
    if (quoted) {
      if (c != '"') {
        field += static_cast<char>(c);
      } else if (const int next = Get(); next == '"') {
        field += '"';
      } else {
        quoted = false;
        if (next == EOF) break;
        // The quote closed the field, so the character after it is handled below as an unquoted
        // one.
        c = next;
      }
      lastBare = false;
      if (quoted) continue;
    }
    if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == separator_) {
      fields.emplace_back();
      lastBare = false;
    } else if (c == '\n') {
      // Drops the CR of a CR LF ending but keeps one that was inside quotes.
      if (lastBare && field.back() == '\r') field.pop_back();
      return true;
    } else {
      field += static_cast<char>(c);
      lastBare = true;
    }
  }
  // The last line may lack a line feed. `lastBare` also guarantees that the field is not empty.
  if (lastBare && fields.back().back() == '\r') fields.back().pop_back();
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
