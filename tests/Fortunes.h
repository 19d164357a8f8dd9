// Debian's fortunes (packages fortunes and fortunes-min) as a real corpus: the files those two
// packages install, by dpkg's list, since other packages add files to the same folder. POSIX only.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace quorsel::test {

// The fortune files in name order, the .dat indexes and .u8 links left out (the README's rule: no
// "." in the name); none when either package is not installed.
inline std::vector<std::string> Fortunes() {
  const std::string folder = "/usr/share/games/fortunes/";
  std::vector<std::string> files;
  std::FILE* list = popen("dpkg -L fortunes fortunes-min 2>/dev/null", "r");
  if (!list) return files;
  std::string listed;
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, list)) > 0;)
    listed.append(block, got);
  if (pclose(list) != 0) return files;
  for (std::size_t at = 0; at < listed.size();) {
    std::size_t end = listed.find('\n', at);
    if (end == std::string::npos) end = listed.size();
    const std::string name = listed.substr(at, end - at);
    at = end + 1;
    if (!name.starts_with(folder) || name.find('/', folder.size()) != std::string::npos) continue;
    if (name.find('.', folder.size()) != std::string::npos) continue;
    if (std::filesystem::is_regular_file(name)) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

}  // namespace quorsel::test
