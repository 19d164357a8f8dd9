// Times quorsel-cli --count against the usual shell tools on the same file, in one run: a
// vertical file of Zipfian tokens written here into a temporary folder, counted as vertical and
// as text, against `wc -w` and against `LC_ALL=C sort | uniq -c`, and the growth curve of the
// counts (--curve, which keeps each type's first two positions) against the plain counts, and the
// fitted growth exponent (--fit) against the curve, with the fit's peak memory a type above the
// plain count's, and the file read through a FIFO (polled for its bytes) against the file itself.
// Rounds alternate between the programs; medians and the median of the per-round ratios are
// printed.
// Then the memory per type: the peak resident size of a count of a file of distinct tokens, less
// that of a tiny file, plain and with the curve. Then running text in three scripts, written
// from the same Zipfian words: the speed of English, Russian and Japanese text of the same size,
// and the peak memory of a Russian and a Japanese text on one line against the same text with a
// line break after each sentence (the same types, in pieces cut at line breaks).
// Then the count on 1, 2, 4 and 8 threads and on all hardware threads: its speed against one
// thread's on the vertical corpus and on running text, plain and in reading order (--curve), and
// its peak memory on the file of distinct tokens against one thread's.
// Last, English-like running text (commas, full stops, capitals, possessives and numbers) against
// its vertical form, whole processes in turn, and the median of the pairs' ratios.
// Usage: quorsel-count-bench [tokens] [rounds] [distinct tokens for the memory figure]
//                            [MB of each script's text] [MB of the one-line Russian text]
//                            [MB of the one-line Japanese text]
//        quorsel-count-bench text [MB of the English-like text] [pairs]   (that pair alone)
//        quorsel-count-bench threads [rounds]   (the speed on threads alone, with the reference)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "corpus/TypeTable.h"

namespace {

namespace fs = std::filesystem;
using quorsel::bench::Median;
using quorsel::bench::SecondsSince;
using quorsel::bench::TClock;

// A word for each rank: its base-26 digits, so frequent words are short, padded from the second
// rank on to a length between 2 and 9 like the words of a real language.
std::string Word(std::uint32_t rank) {
  std::string word;
  for (std::uint32_t r = rank;; r /= 26) {
    word += static_cast<char>('a' + r % 26);
    if (r < 26) break;
  }
  const std::size_t length = 2 + (rank * 2654435761u >> 16) % 8;
  while (word.size() < length) word += static_cast<char>('a' + (word.size() * 7 + rank) % 26);
  return word;
}

// `tokens` lines drawn from a Zipf distribution (exponent 1) over `vocabulary` ranks.
void WriteZipfian(const fs::path& path, std::uint64_t tokens, std::uint32_t vocabulary) {
  std::vector<double> cumulative(vocabulary);
  double sum = 0.0;
  for (std::uint32_t r = 0; r < vocabulary; ++r) cumulative[r] = sum += 1.0 / (r + 1.0);
  std::vector<std::string> words(vocabulary);
  for (std::uint32_t r = 0; r < vocabulary; ++r) words[r] = Word(r) + "\n";
  std::mt19937_64 random(20240501);
  std::uniform_real_distribution<double> uniform(0.0, sum);
  std::string buffer;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  for (std::uint64_t i = 0; i < tokens; ++i) {
    const auto rank = static_cast<std::size_t>(
        std::upper_bound(cumulative.begin(), cumulative.end(), uniform(random)) -
        cumulative.begin());
    buffer += words[std::min<std::size_t>(rank, vocabulary - 1)];
    if (buffer.size() > (1u << 20)) {
      std::fwrite(buffer.data(), 1, buffer.size(), out);
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), out);
  std::fclose(out);
}

enum class TScript { English, Russian, Japanese };

const char* Name(TScript script) {
  switch (script) {
    case TScript::English:
      return "English";
    case TScript::Russian:
      return "Russian";
    case TScript::Japanese:
      return "Japanese";
  }
  return "";
}

// The word of a rank in a script: Word()'s letters as they are, each as a Cyrillic letter, or
// every two of them as a kana or an ideograph (Japanese words are short and written without
// spaces).
std::string ScriptWord(std::uint32_t rank, TScript script) {
  const std::string latin = Word(rank);
  if (script == TScript::English) return latin;
  std::string word;
  char32_t previous = 0;
  for (std::size_t i = 0; i < latin.size(); ++i) {
    const auto letter = static_cast<char32_t>(latin[i] - 'a');
    char32_t c = 0;
    if (script == TScript::Russian) {
      c = 0x0430 + letter;  // а to ъ
    } else {
      if (i % 2 == 0) {
        previous = letter;
        if (i + 1 < latin.size()) continue;
      }
      const char32_t pair = previous * 26 + letter;
      c = pair % 3 == 0 ? 0x4E00 + pair : pair % 3 == 1 ? 0x3041 + pair % 83 : 0x30A1 + pair % 89;
    }
    if (c < 0x800) {
      word += static_cast<char>(0xC0 | (c >> 6));
    } else {
      word += static_cast<char>(0xE0 | (c >> 12));
      word += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    word += static_cast<char>(0x80 | (c & 0x3F));
  }
  return word;
}

enum class TLayout { Lines, OneLine, Sentences };

// Running text of about `megabytes` from Zipfian words: sentences of 4 to 15 words with commas
// and a full stop (a capital in Latin), in lines of about 70 bytes, on one line, or a sentence a
// line; the same words in each layout. Returns the words written.
std::uint64_t WriteText(const std::string& path, TScript script, double megabytes, TLayout layout) {
  constexpr std::uint32_t kVocabulary = 1u << 20;
  std::vector<double> cumulative(kVocabulary);
  double sum = 0.0;
  for (std::uint32_t r = 0; r < kVocabulary; ++r) cumulative[r] = sum += 1.0 / (r + 1.0);
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<double> uniform(0.0, sum);
  const bool japanese = script == TScript::Japanese;
  const std::string space = japanese ? "" : " ";
  const std::string comma = japanese ? "\xE3\x80\x81" : ",";
  const std::string stop = japanese ? "\xE3\x80\x82" : ".";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::string buffer;
  std::size_t lineLength = 0;
  std::uint64_t written = 0;
  std::uint64_t bytes = 0;
  const auto target = static_cast<std::uint64_t>(megabytes * 1e6);
  while (bytes + buffer.size() < target) {
    const std::uint32_t length = 4 + static_cast<std::uint32_t>(random() % 12);
    for (std::uint32_t i = 0; i < length; ++i) {
      const auto rank = static_cast<std::uint32_t>(
          std::upper_bound(cumulative.begin(), cumulative.end(), uniform(random)) -
          cumulative.begin());
      std::string word = ScriptWord(std::min(rank, kVocabulary - 1), script);
      if (i == 0 && script == TScript::English) word[0] = static_cast<char>(word[0] - 'a' + 'A');
      ++written;
      buffer += word;
      lineLength += word.size();
      buffer += i + 1 == length ? stop : (i % 5 == 4 ? comma : "");
      const bool sentenceEnds = i + 1 == length && layout == TLayout::Sentences;
      if ((layout == TLayout::Lines && lineLength > 70) || sentenceEnds) {
        buffer += "\n";
        lineLength = 0;
      } else {
        buffer += space;
      }
    }
    if (buffer.size() > (1u << 20)) {
      bytes += buffer.size();
      std::fwrite(buffer.data(), 1, buffer.size(), out);
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), out);
  std::fclose(out);
  return written;
}

// English-like running text of about `megabytes` from Zipfian words, in lines of about 70 bytes,
// and beside it its vertical form, the words ICU finds in it one a line: a comma after 6 % of the
// words, a full stop after 5 % and a capital on the word after it (5 %), a possessive 's on 1 %,
// and 1 % numbers, a quarter of them with a decimal point.
void WriteEnglishLike(const std::string& textPath, const std::string& verticalPath,
                      double megabytes) {
  constexpr std::uint32_t kVocabulary = 1u << 20;
  std::vector<double> cumulative(kVocabulary);
  double sum = 0.0;
  for (std::uint32_t r = 0; r < kVocabulary; ++r) cumulative[r] = sum += 1.0 / (r + 1.0);
  std::vector<std::string> words(kVocabulary);
  for (std::uint32_t r = 0; r < kVocabulary; ++r) words[r] = Word(r);
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> uniform(0.0, sum);
  std::FILE* text = std::fopen(textPath.c_str(), "wb");
  std::FILE* vertical = std::fopen(verticalPath.c_str(), "wb");
  std::string textBuffer;
  std::string verticalBuffer;
  std::string word;
  std::size_t lineLength = 0;
  bool sentenceStarts = true;
  std::uint64_t bytes = 0;
  const auto target = static_cast<std::uint64_t>(megabytes * 1e6);
  while (bytes + textBuffer.size() < target) {
    if (random() % 100 == 0) {
      word = std::to_string(random() % 100000);
      if (random() % 4 == 0) {
        word += '.';
        word += static_cast<char>('0' + random() % 10);
      }
    } else {
      const auto rank = static_cast<std::size_t>(
          std::upper_bound(cumulative.begin(), cumulative.end(), uniform(random)) -
          cumulative.begin());
      word = words[std::min<std::size_t>(rank, kVocabulary - 1)];
      if (sentenceStarts) word[0] = static_cast<char>(word[0] - 'a' + 'A');
      if (random() % 100 == 0) word += "'s";
    }
    verticalBuffer += word;
    verticalBuffer += '\n';
    textBuffer += word;
    lineLength += word.size() + 1;
    const auto mark = random() % 100;
    sentenceStarts = mark < 5;
    if (mark < 11) textBuffer += mark < 5 ? '.' : ',';
    if (lineLength > 70) {
      textBuffer += '\n';
      lineLength = 0;
    } else {
      textBuffer += ' ';
    }
    if (textBuffer.size() > (1u << 20)) {
      bytes += textBuffer.size();
      std::fwrite(textBuffer.data(), 1, textBuffer.size(), text);
      std::fwrite(verticalBuffer.data(), 1, verticalBuffer.size(), vertical);
      textBuffer.clear();
      verticalBuffer.clear();
    }
  }
  std::fwrite(textBuffer.data(), 1, textBuffer.size(), text);
  std::fwrite(verticalBuffer.data(), 1, verticalBuffer.size(), vertical);
  std::fclose(text);
  std::fclose(vertical);
}

// Runs a shell command; returns its standard output and the seconds it took.
std::pair<std::string, double> Run(const std::string& command) {
  const TClock::time_point start = TClock::now();
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;)
    out.append(block, got);
  if (pclose(pipe) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  return {out, SecondsSince(start)};
}

// The peak resident kilobytes of one run of the program; its messages too are dropped when
// `quiet`.
long PeakKilobytes(const std::vector<std::string>& args, bool quiet = false) {
  std::fflush(stdout);  // the child must not print this process's buffered output again
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    if (quiet) std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return usage.ru_maxrss;
}

std::uint64_t Figure(const std::string& line, const std::string& name) {
  const std::size_t at = line.find(name + "=");
  return at == std::string::npos ? 0
                                 : std::strtoull(line.c_str() + at + name.size() + 1, nullptr, 10);
}

// The processor seconds of this process (RUSAGE_SELF) or of the children waited for so far
// (RUSAGE_CHILDREN), in user and system mode.
double ProcessorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The count of English-like running text against the count of its vertical form, which must give
// the same figures, `pairs` times one after the other; prints the median of the pairs' ratios of
// their times, and of their processor times, which other programs running at the same time
// change less on a busy machine. Returns false when the figures differ.
bool TextAgainstVertical(const std::string& cli, const fs::path& folder, double megabytes,
                         int pairs) {
  const std::string text = (folder / "english.txt").string();
  const std::string vertical = (folder / "english.vert").string();
  WriteEnglishLike(text, vertical, megabytes);
  if (std::getenv("QUORSEL_BENCH_WRITE_ONLY")) {
    std::printf("%s\n%s\n", text.c_str(), vertical.c_str());
    return true;
  }
  std::printf("English-like text, %.1f MB, and its vertical form, %.1f MB:\n",
              static_cast<double>(fs::file_size(text)) / 1e6,
              static_cast<double>(fs::file_size(vertical)) / 1e6);
  std::vector<double> ratios, processorRatios;
  for (int pair = 0; pair < pairs; ++pair) {
    const double before = ProcessorSeconds(RUSAGE_CHILDREN);
    const auto [counted, textSeconds] = Run(cli + " --count " + text);
    const double between = ProcessorSeconds(RUSAGE_CHILDREN);
    const auto [expected, verticalSeconds] =
        Run(cli + " --count --input-format=vertical " + vertical);
    processorRatios.push_back((between - before) / (ProcessorSeconds(RUSAGE_CHILDREN) - between));
    if (counted != expected) {
      std::fprintf(stderr, "the text's count differs from its vertical form's: %s%s",
                   counted.c_str(), expected.c_str());
      return false;
    }
    if (pair == 0) std::printf("  counted: %s", counted.c_str());
    ratios.push_back(textSeconds / verticalSeconds);
  }
  quorsel::bench::PrintSpread("text / vertical, pair by pair:", ratios, "",
                              "   [target: under 1.2]");
  quorsel::bench::PrintSpread("processor time, text / vertical:", processorRatios, "", "");
  fs::remove(text);
  fs::remove(vertical);
  return true;
}

// The thread counts compared: 1, 2, 4, 8 and all hardware threads.
std::vector<unsigned> ThreadCounts() {
  std::vector<unsigned> counts = {1, 2, 4, 8};
  const unsigned all = std::max(1u, std::thread::hardware_concurrency());
  if (std::find(counts.begin(), counts.end(), all) == counts.end()) counts.push_back(all);
  return counts;
}

// The count of `file` with `options` on each number of threads, the numbers taking turns in each
// round; prints the median of the rounds' ratios of one thread's time to each one's. False when
// the outputs differ.
bool SpeedOnThreads(const std::string& cli, const char* label, const std::string& options,
                    const std::string& file, int rounds) {
  const std::vector<unsigned> counts = ThreadCounts();
  std::vector<std::vector<double>> speedups(counts.size());
  std::string expected;
  for (int round = 0; round < rounds; ++round) {
    std::vector<double> seconds(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
      // Every other round the other way round, so that no count always follows the same one.
      const std::size_t at = round % 2 ? counts.size() - 1 - i : i;
      const auto [out, took] =
          Run(cli + " --count --jobs=" + std::to_string(counts[at]) + " " + options + " " + file);
      if (expected.empty()) expected = out;
      if (out != expected) {
        std::fprintf(stderr, "%s on %u threads differs: %s%s", label, counts[at], out.c_str(),
                     expected.c_str());
        return false;
      }
      seconds[at] = took;
    }
    for (std::size_t i = 0; i < counts.size(); ++i) speedups[i].push_back(seconds[0] / seconds[i]);
  }
  std::printf("  %s, one thread's time / each one's:", label);
  for (std::size_t i = 1; i < counts.size(); ++i)
    std::printf(" %u: %.2f", counts[i], Median(speedups[i]));
  std::printf("   [target: 8 at least %s, all no less than 8]\n",
              std::string(label).starts_with("vertical") ? "6" : "5");
  return true;
}

// What the machine gives for the count's memory-bound work when nothing is shared: the
// corpus's lines, already in memory, keyed and hashed as the count keys them, each thread adding
// those of the pieces it takes to a table of its own, with the count's prefetch ahead, and no
// merge. Prints, beside the count's, the median of the rounds' ratios of one thread's time to
// each one's.
// `types` is the count's figure, which one thread's table must hold. Runs in a child process:
// a child of this one starts its peak resident size at this one's, so the memory the tables
// leave in this process's heap would be counted in every peak measured after.
void PrivateTablesOnThreads(const std::string& file, std::uint64_t types, int rounds) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) {
    std::fprintf(stderr, "fork failed\n");
    std::exit(1);
  }
  if (pid != 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
    return;
  }
  std::string bytes(fs::file_size(file), '\0');
  {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in || std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      _exit(1);
    }
    std::fclose(in);
  }
  const std::size_t size = bytes.size();
  bytes.append(16, '\0');  // a key kept in place reads 16 bytes from the type's start
  const auto addPart = [&](std::size_t from, std::size_t to, quorsel::TTypeTable& table) {
    constexpr std::size_t kAhead = 16;
    std::array<quorsel::THashedKey, kAhead> ahead;
    std::size_t pending = 0;
    for (std::size_t at = from; at < to;) {
      const char* const start = bytes.data() + at;
      const auto* end = static_cast<const char*>(std::memchr(start, '\n', to - at));
      const std::size_t length = end ? static_cast<std::size_t>(end - start) : to - at;
      at += length + 1;
      if (length == 0) continue;
      const quorsel::TTypeKey key = length <= quorsel::TTypeKey::kInPlace
                                        ? quorsel::TTypeKey::InPlaceFrom(start, length)
                                        : quorsel::TTypeKey::Of({start, length});
      quorsel::THashedKey& slot = ahead[pending % kAhead];
      if (pending >= kAhead) table.Add(slot, 1);
      slot = quorsel::THashedKey(key);
      table.Prefetch(slot);
      ++pending;
    }
    for (std::size_t i = pending > kAhead ? pending - kAhead : 0; i < pending; ++i)
      table.Add(ahead[i % kAhead], 1);
  };
  const std::vector<unsigned> counts = ThreadCounts();
  std::vector<std::vector<double>> speedups(counts.size());
  std::vector<std::vector<double>> processorRatios(counts.size());
  std::vector<double> oneThread;
  for (int round = 0; round < rounds; ++round) {
    std::vector<double> seconds(counts.size());
    std::vector<double> processor(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
      const std::size_t at = round % 2 ? counts.size() - 1 - i : i;
      const unsigned threads = counts[at];
      // Made and freed outside the time, which is the additions' alone.
      std::vector<quorsel::TTypeTable> tables(threads);
      const double processorBefore = ProcessorSeconds(RUSAGE_SELF);
      seconds[at] = quorsel::bench::SecondsOf([&] {
        // Pieces of a megabyte, taken in turn by whichever thread is free, as the count's are,
        // so that a thread the machine keeps waiting holds up no other; each starts after a line
        // break, so that they tile the corpus.
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        const auto lineStart = [&](std::size_t p) {
          while (p < size && p > 0 && bytes[p - 1] != '\n') ++p;
          return std::min(p, size);
        };
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t) {
          workers.emplace_back([&, t] {
            for (std::size_t from; (from = next.fetch_add(kPiece)) < size;)
              addPart(lineStart(from), lineStart(from + kPiece), tables[t]);
          });
        }
        for (std::thread& worker : workers) worker.join();
      });
      processor[at] = ProcessorSeconds(RUSAGE_SELF) - processorBefore;
      if (threads == 1 && quorsel::TTypeTable::Merge({&tables[0]}, 1).Types != types) {
        std::fprintf(stderr, "one private table does not hold the count's types\n");
        _exit(1);
      }
    }
    for (std::size_t i = 0; i < counts.size(); ++i) {
      speedups[i].push_back(seconds[0] / seconds[i]);
      processorRatios[i].push_back(processor[i] / processor[0]);
    }
    oneThread.push_back(seconds[0]);
  }
  std::printf(
      "  reference, private tables a thread (no sharing, no merge; one thread %.3f s), one "
      "thread's time / each one's:",
      Median(oneThread));
  for (std::size_t i = 1; i < counts.size(); ++i)
    std::printf(" %u: %.2f", counts[i], Median(speedups[i]));
  std::printf("\n    its processor time of all threads / one thread's:");
  for (std::size_t i = 1; i < counts.size(); ++i)
    std::printf(" %u: %.2f", counts[i], Median(processorRatios[i]));
  std::printf("\n");
  std::fflush(stdout);
  _exit(0);
}

// The peak memory of the count of `file` with `options` on each number of threads against one
// thread's.
void MemoryOnThreads(const std::string& cli, const char* label,
                     const std::vector<std::string>& options, const std::string& file) {
  const std::vector<unsigned> counts = ThreadCounts();
  std::vector<long> peaks;
  for (const unsigned count : counts) {
    std::vector<std::string> args = {cli, "--count", "--jobs=" + std::to_string(count)};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file);
    peaks.push_back(PeakKilobytes(args));
  }
  std::printf("  %s, peak memory / one thread's (%.1f MB):", label,
              static_cast<double>(peaks[0]) / 1024.0);
  for (std::size_t i = 1; i < counts.size(); ++i)
    std::printf(" %u: %.2f", counts[i],
                static_cast<double>(peaks[i]) / static_cast<double>(peaks[0]));
  std::printf("   [target: at most 1.25]\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cli = QUORSEL_CLI_PATH;
  constexpr double kEnglishMegabytes = 174.0;
  constexpr int kEnglishPairs = 15;
  if (argc > 1 && std::string(argv[1]) == "text") {
    const fs::path folder =
        fs::temp_directory_path() / ("quorsel-count-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const bool agreed =
        TextAgainstVertical(cli, folder, argc > 2 ? std::atof(argv[2]) : kEnglishMegabytes,
                            argc > 3 ? std::atoi(argv[3]) : kEnglishPairs);
    if (!std::getenv("QUORSEL_BENCH_WRITE_ONLY")) fs::remove_all(folder);
    return agreed ? 0 : 1;
  }
  // The count on threads alone: `threads [rounds]`.
  const bool threadsAlone = argc > 1 && std::string(argv[1]) == "threads";
  const auto tokens =
      static_cast<std::uint64_t>(argc > 1 && !threadsAlone ? std::atof(argv[1]) : 2e7);
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const auto distinct = static_cast<std::uint64_t>(argc > 3 ? std::atof(argv[3]) : 5e6);

  const fs::path folder =
      fs::temp_directory_path() / ("quorsel-count-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string corpus = (folder / "zipf.vert").string();
  WriteZipfian(corpus, tokens, 1u << 21);
  if (std::getenv("QUORSEL_BENCH_WRITE_ONLY")) {
    std::printf("%s\n", corpus.c_str());
    return 0;
  }
  if (threadsAlone) {
    const std::string runningText = (folder / "running.txt").string();
    WriteText(runningText, TScript::English, 100.0, TLayout::Lines);
    const std::string counted = Run(cli + " --count --input-format=vertical " + corpus).first;
    std::printf("threads (%u hardware threads), %d rounds:\n",
                std::max(1u, std::thread::hardware_concurrency()), rounds);
    PrivateTablesOnThreads(corpus, Figure(counted, "--types"), rounds);
    const bool agreed =
        SpeedOnThreads(cli, "vertical", "--input-format=vertical", corpus, rounds) &&
        SpeedOnThreads(cli, "running text", "", runningText, rounds);
    fs::remove_all(folder);
    return agreed ? 0 : 1;
  }
  std::printf("corpus: %llu Zipfian tokens, %.1f MB, one a line\n",
              static_cast<unsigned long long>(tokens),
              static_cast<double>(fs::file_size(corpus)) / 1e6);

  // wc -w in the C locale: its fastest path, since it need not decode characters.
  const std::string vertical = cli + " --count --input-format=vertical " + corpus;
  const std::string text = cli + " --count " + corpus;
  const std::string wc = "LC_ALL=C wc -w < " + corpus;
  std::vector<double> tVertical, tText, tWc, vsWc, textVsWc, textVsVertical;
  std::string counted;
  for (int round = 0; round < rounds; ++round) {
    const auto [v, sv] = Run(vertical);
    const auto [w, sw] = Run(wc);
    const auto [t, st] = Run(text);
    if (v != t || Figure(v, "--tokens") != tokens ||
        std::strtoull(w.c_str(), nullptr, 10) != tokens) {
      std::fprintf(stderr, "the counts disagree: %s%s%s", v.c_str(), t.c_str(), w.c_str());
      return 1;
    }
    counted = v;
    tVertical.push_back(sv);
    tWc.push_back(sw);
    tText.push_back(st);
    vsWc.push_back(sw / sv);
    textVsWc.push_back(st / sw);
    textVsVertical.push_back(st / sv);
  }
  // sort takes some twenty times longer than the others, so it runs fewer rounds, each beside a
  // round of the vertical count.
  std::vector<double> sortVsVertical;
  double sortSeconds = 0.0;
  for (int round = 0; round < std::max(1, rounds / 2); ++round) {
    const auto [uniq, seconds] = Run("LC_ALL=C sort " + corpus + " | uniq -c | wc -l");
    if (std::strtoull(uniq.c_str(), nullptr, 10) != Figure(counted, "--types")) {
      std::fprintf(stderr, "sort | uniq -c found %s types, --count %s", uniq.c_str(),
                   counted.c_str());
      return 1;
    }
    sortSeconds = seconds;
    sortVsVertical.push_back(seconds / Run(vertical).second);
  }

  std::printf("counted: %s", counted.c_str());
  std::printf(
      "seconds (median of %d rounds): vertical %.3f, text %.3f, wc -w %.3f; sort | uniq -c %.3f "
      "(the last of %zu rounds)\n",
      rounds, Median(tVertical), Median(tText), Median(tWc), sortSeconds, sortVsVertical.size());
  std::printf("  wc -w / vertical:         %.2f   [target: at least 1]\n", Median(vsWc));
  std::printf("  sort | uniq -c / vertical: %.1f   [target: at least 20]\n",
              Median(sortVsVertical));
  std::printf("  text / wc -w:             %.2f   [target: at most 1]\n", Median(textVsWc));
  std::printf("  text / vertical:          %.2f   [target: at most 1.3]\n", Median(textVsVertical));

  // The curve against the plain count of the same file, each round beside one of the other.
  const std::string points = " --curve=1001";
  const std::string verticalCurve =
      cli + " --count" + points + " --input-format=vertical " + corpus;
  const std::string textCurve = cli + " --count" + points + " " + corpus;
  std::vector<double> verticalRatio, textRatio;
  for (int round = 0; round < rounds; ++round) {
    const auto [plainV, sv] = Run(vertical);
    const auto [curveV, cv] = Run(verticalCurve);
    const auto [plainT, st] = Run(text);
    const auto [curveT, ct] = Run(textCurve);
    // The curve's last row is the whole corpus: the plain count's figures.
    const std::string last = "\n" + std::to_string(Figure(plainV, "--tokens")) + "," +
                             std::to_string(Figure(plainV, "--types")) + "," +
                             std::to_string(Figure(plainV, "--hapax")) + "\n";
    if (!curveV.ends_with(last) || curveV != curveT) {
      std::fprintf(stderr, "the curve does not end at the count: %s", plainV.c_str());
      return 1;
    }
    verticalRatio.push_back(cv / sv);
    textRatio.push_back(ct / st);
  }
  std::printf("  vertical --curve / vertical: %.2f   [target: at most 1.3]\n",
              Median(verticalRatio));
  std::printf("  text --curve / text:         %.2f   [target: at most 1.3]\n", Median(textRatio));

  // The fit against the curve of the same file: the same count in reading order, the figures of
  // 201 sizes against those of 1001. The fit's standard error holds the quarters' exponents.
  const std::string verticalFit =
      cli + " --count --fit --input-format=vertical " + corpus + " 2>/dev/null";
  const std::string textFit = cli + " --count --fit " + corpus + " 2>/dev/null";
  std::vector<double> verticalFitRatio, textFitRatio;
  std::string fitted;
  for (int round = 0; round < rounds; ++round) {
    // Each goes first in every other round, so that neither always runs on a cache the other
    // warmed or in a quieter moment. Returns the curve's run and the fit's.
    const auto sideBySide = [&](const std::string& curve, const std::string& fit) {
      if (round % 2 == 1) {
        auto fitRun = Run(fit);
        return std::pair{Run(curve), std::move(fitRun)};
      }
      auto curveRun = Run(curve);
      return std::pair{std::move(curveRun), Run(fit)};
    };
    const auto [curveV, fitV] = sideBySide(verticalCurve, verticalFit);
    const auto [curveT, fitT] = sideBySide(textCurve, textFit);
    if (fitV.first != fitT.first || Figure(fitV.first, "--tokens") != tokens) {
      std::fprintf(stderr, "the fits disagree: %s%s", fitV.first.c_str(), fitT.first.c_str());
      return 1;
    }
    fitted = fitV.first;
    verticalFitRatio.push_back(fitV.second / curveV.second);
    textFitRatio.push_back(fitT.second / curveT.second);
  }
  std::printf("fitted: %s", fitted.c_str());
  std::printf("  vertical --fit / vertical --curve: %.2f   [target: at most 1]\n",
              Median(verticalFitRatio));
  std::printf("  text --fit / text --curve:         %.2f   [target: at most 1]\n",
              Median(textFitRatio));
  // The memory of the count in reading order, which keeps each type's first two positions and
  // its number of occurrences, above the plain count's, a type of this corpus.
  const std::uint64_t fittedTypes = Figure(fitted, "--types");
  for (const unsigned jobs : {1u, std::max(1u, std::thread::hardware_concurrency())}) {
    const std::string onThreads = "--jobs=" + std::to_string(jobs);
    const long fitPeak = PeakKilobytes(
        {cli, "--count", "--fit", onThreads, "--input-format=vertical", corpus}, true);
    const long plainPeak =
        PeakKilobytes({cli, "--count", onThreads, "--input-format=vertical", corpus});
    std::printf(
        "  vertical --fit on %u thread%s: peak %.1f MB, %.1f bytes a type above the plain "
        "count's %.1f MB\n",
        jobs, jobs == 1 ? "" : "s", static_cast<double>(fitPeak) / 1024.0,
        static_cast<double>(fitPeak - plainPeak) * 1024.0 / static_cast<double>(fittedTypes),
        static_cast<double>(plainPeak) / 1024.0);
  }

  // The file through a FIFO, which the count reads only when poll finds bytes in it, against the
  // file itself, read with plain reads; cat, the FIFO's writer, runs beside the count.
  const std::string fifo = (folder / "zipf.fifo").string();
  if (mkfifo(fifo.c_str(), 0600) != 0) {
    std::fprintf(stderr, "mkfifo %s failed\n", fifo.c_str());
    return 1;
  }
  const std::string throughFifo = "cat " + corpus + " > " + fifo + " & exec " + cli +
                                  " --count --input-format=vertical " + fifo;
  std::vector<double> fifoRatio;
  for (int round = 0; round < rounds; ++round) {
    const auto [plain, sp] = Run(vertical);
    const auto [piped, sf] = Run(throughFifo);
    if (piped != plain) {
      std::fprintf(stderr, "the FIFO's count differs: %s%s", piped.c_str(), plain.c_str());
      return 1;
    }
    fifoRatio.push_back(sf / sp);
  }
  std::printf("  vertical through a FIFO / vertical: %.2f\n", Median(fifoRatio));

  // Memory: distinct tokens of about 8 bytes each, every one a type.
  const std::string many = (folder / "distinct.vert").string();
  {
    std::FILE* out = std::fopen(many.c_str(), "wb");
    for (std::uint64_t i = 0; i < distinct; ++i)
      std::fprintf(out, "w%07llu\n", static_cast<unsigned long long>(i));
    std::fclose(out);
  }
  const std::string tiny = (folder / "tiny.vert").string();
  {
    std::FILE* out = std::fopen(tiny.c_str(), "wb");
    std::fputs("w\n", out);
    std::fclose(out);
  }
  const long base = PeakKilobytes({cli, "--count", "--input-format=vertical", tiny});
  const long peak = PeakKilobytes({cli, "--count", "--input-format=vertical", many});
  std::printf(
      "memory: %llu types of 8 bytes: peak %.1f MB, %.0f bytes a type above the %.1f MB of a "
      "tiny count\n",
      static_cast<unsigned long long>(distinct), static_cast<double>(peak) / 1024.0,
      static_cast<double>(peak - base) * 1024.0 / static_cast<double>(distinct),
      static_cast<double>(base) / 1024.0);
  std::printf("threads (%u hardware threads):\n",
              std::max(1u, std::thread::hardware_concurrency()));
  MemoryOnThreads(cli, "distinct types", {"--input-format=vertical"}, many);
  MemoryOnThreads(cli, "distinct types, --curve", {"--curve=1001", "--input-format=vertical"},
                  many);
  const std::string runningText = (folder / "running.txt").string();
  WriteText(runningText, TScript::English, 100.0, TLayout::Lines);
  PrivateTablesOnThreads(corpus, Figure(counted, "--types"), rounds);
  if (!SpeedOnThreads(cli, "vertical", "--input-format=vertical", corpus, rounds) ||
      !SpeedOnThreads(cli, "vertical --curve", "--curve=1001 --input-format=vertical", corpus,
                      rounds) ||
      !SpeedOnThreads(cli, "running text", "", runningText, rounds) ||
      !SpeedOnThreads(cli, "running text --curve", "--curve=1001", runningText, rounds)) {
    return 1;
  }
  fs::remove(runningText);
  const long curveBase =
      PeakKilobytes({cli, "--count", "--curve=1001", "--input-format=vertical", tiny});
  const long curvePeak =
      PeakKilobytes({cli, "--count", "--curve=1001", "--input-format=vertical", many});
  std::printf("  with --curve=1001: peak %.1f MB, %.0f bytes a type\n",
              static_cast<double>(curvePeak) / 1024.0,
              static_cast<double>(curvePeak - curveBase) * 1024.0 / static_cast<double>(distinct));
  fs::remove_all(many);

  const double scriptMegabytes = argc > 4 ? std::atof(argv[4]) : 40.0;
  const double russianMegabytes = argc > 5 ? std::atof(argv[5]) : 200.0;
  const double japaneseMegabytes = argc > 6 ? std::atof(argv[6]) : 100.0;
  std::printf("running text, %.0f MB in each script:", scriptMegabytes);
  for (const TScript script : {TScript::English, TScript::Russian, TScript::Japanese}) {
    const std::string file = (folder / "script.txt").string();
    WriteText(file, script, scriptMegabytes, TLayout::Lines);
    std::vector<double> seconds;
    for (int round = 0; round < rounds; ++round)
      seconds.push_back(Run(cli + " --count " + file).second);
    std::printf(" %s %.0f MB/s", Name(script),
                static_cast<double>(fs::file_size(file)) / 1e6 / Median(seconds));
    fs::remove(file);
  }
  std::printf("\n");
  for (const auto& [script, megabytes] : {std::pair{TScript::Russian, russianMegabytes},
                                          std::pair{TScript::Japanese, japaneseMegabytes}}) {
    const std::string line = (folder / "one-line.txt").string();
    const std::string sentences = (folder / "sentences.txt").string();
    const std::uint64_t written = WriteText(line, script, megabytes, TLayout::OneLine);
    WriteText(sentences, script, megabytes, TLayout::Sentences);
    const long linePeak = PeakKilobytes({cli, "--count", line});
    const long typesPeak = PeakKilobytes({cli, "--count", sentences});
    std::printf(
        "one line of %s, %.0f MB, %llu words: peak %.1f MB, a sentence a line %.1f MB, "
        "%.1f MB above   [target: at most 64]\n",
        Name(script), static_cast<double>(fs::file_size(line)) / 1e6,
        static_cast<unsigned long long>(written), static_cast<double>(linePeak) / 1024.0,
        static_cast<double>(typesPeak) / 1024.0,
        static_cast<double>(linePeak - typesPeak) / 1024.0);
    fs::remove(line);
    fs::remove(sentences);
  }
  if (!TextAgainstVertical(cli, folder, kEnglishMegabytes, kEnglishPairs)) return 1;
  fs::remove_all(folder);
  return 0;
}
