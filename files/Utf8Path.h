// A file name as the programs take it, UTF-8, made the path the system opens: on Windows the wide
// name, so that a name outside the ANSI code page opens too; on POSIX systems the bytes of the
// name as they are. The standard library only.
#pragma once

#include <filesystem>
#include <string_view>

namespace quorsel {

// Throws std::filesystem::filesystem_error on Windows when `name` is not UTF-8.
inline std::filesystem::path Utf8Path(std::string_view name) {
#ifdef _WIN32
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(name.data()), name.size()));
#else
  return std::filesystem::path(name);
#endif
}

}  // namespace quorsel
