// A temporary folder for the corpus files of one test, removed with everything in it. POSIX only.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quorsel::test {

class TCorpusFolder {
 public:
  TCorpusFolder() {
    char path[] = "/tmp/quorsel-count-test-XXXXXX";
    folder_ = mkdtemp(path);
  }
  ~TCorpusFolder() { std::filesystem::remove_all(folder_); }
  TCorpusFolder(const TCorpusFolder&) = delete;
  TCorpusFolder& operator=(const TCorpusFolder&) = delete;

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

 private:
  std::filesystem::path folder_;
};

}  // namespace quorsel::test
