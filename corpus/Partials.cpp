#include "corpus/Partials.h"

#include <absl/container/flat_hash_map.h>
#include <absl/numeric/int128.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <utility>

#include "corpus/Occurrences.h"
#include "corpus/TypeTable.h"
#include "files/Utf8Path.h"

namespace quorsel {

// The tables' insides as the part files need them: every type with its count and first two
// positions, and a type joined in with what another shard saw of it.
struct TPartialsAccess {
  // A type as a part file holds it: positions are token positions, kNowhere for none.
  struct TSeen {
    std::uint64_t First = kNowhere;
    std::uint64_t Second = kNowhere;
    std::uint64_t Times = 0;
  };

  // The only place that reads a TFirstTwo: its positions and the type's exact count, which the
  // table keeps beyond 2^32.
  static TSeen SeenOf(const TOccurrenceTable& table, std::size_t shard, const TTypeKey& type,
                      const TFirstTwo& positions) {
    return {positions.First(), positions.Second(), table.Times(shard, type, positions)};
  }

  // Calls visit(type, seen) for each type of a count in reading order, with positions in tokens
  // (as the order keeps them once counted).
  template <class TVisit>
  static void ForEach(const TCorpusOrder& order, TVisit&& visit) {
    const TOccurrenceTable& table = order.table_;
    for (std::size_t s = 0; s < table.shards_.size(); ++s) {
      for (const auto& [type, positions] : table.shards_[s]) {
        visit(type.View(), SeenOf(table, s, type, positions));
      }
    }
  }

  // The same for a frequency list's table, which knows of each type only whether it occurs more
  // than once: its count is 1 or 2, so that counts added up over the shards are 1 for the hapax
  // legomena of the whole alone.
  template <class TVisit>
  static void ForEach(const TTypeTable& table, TVisit&& visit) {
    for (const auto& shard : table.shards_) {
      for (const TTypeKey& type : shard)
        visit(type.View(), TSeen{kNowhere, kNowhere, type.Repeated() ? 2u : 1u});
    }
  }

  // Joins what a shard saw of `type`, its positions below kNowhere or kNowhere for none. The
  // only place that makes a TFirstTwo.
  static void Join(TOccurrenceTable& table, std::string_view type, const TSeen& seen) {
    const THashedKey key(TTypeKey::Of(type));
    table.Join(key, TFirstTwo(seen.First, seen.Second, static_cast<std::uint32_t>(seen.Times)),
               seen.Times >> 32);
  }

  // The types and hapax legomena of a merged table, by count (for a frequency list's 1 or 2
  // as well as for a real count).
  static TTypeFigures Figures(const TOccurrenceTable& table) {
    TTypeFigures figures;
    for (std::size_t s = 0; s < table.shards_.size(); ++s) {
      figures.Types += table.shards_[s].size();
      for (const auto& [type, positions] : table.shards_[s]) {
        figures.Hapax += SeenOf(table, s, type, positions).Times == 1;
      }
    }
    return figures;
  }

  // The spectrum of a merged table.
  static std::vector<TSpectrumCount> Spectrum(const TOccurrenceTable& table) {
    absl::flat_hash_map<std::uint64_t, std::uint64_t> types;
    for (std::size_t s = 0; s < table.shards_.size(); ++s) {
      for (const auto& [type, positions] : table.shards_[s]) {
        ++types[SeenOf(table, s, type, positions).Times];
      }
    }
    std::vector<TSpectrumCount> rows;
    for (const auto& [times, count] : types) rows.push_back({times, count});
    std::sort(rows.begin(), rows.end(),
              [](const TSpectrumCount& a, const TSpectrumCount& b) { return a.Times < b.Times; });
    return rows;
  }
};

namespace {

using TSeen = TPartialsAccess::TSeen;

// A part file says "no position" as 2^64 - 1, whatever the count keeps in memory.
constexpr std::uint64_t kFileNowhere = ~std::uint64_t{0};

std::uint64_t FilePosition(std::uint64_t position) {
  return position == kNowhere ? kFileNowhere : position;
}

constexpr char kPartMagic[8] = {'Q', 'R', 'S', 'L', 'P', 'A', 'R', 'T'};
constexpr char kShareMagic[8] = {'Q', 'R', 'S', 'L', 'S', 'H', 'A', 'R'};

// Parts written in one pass over the table: each is an open file.
constexpr std::uint32_t kPartsAPass = 256;

// Fields are little-endian whatever the machine.
void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint8_t FormatCode(TInputFormat format) {
  switch (format) {
    case TInputFormat::Text:
      return 0;
    case TInputFormat::Vertical:
      return 1;
    case TInputFormat::FrequencyList:
      return 2;
  }
  return 0xFF;
}

// The settings as the files hold them: the format, then a bit for each setting that changes
// which types there are.
std::uint32_t SettingsCode(TInputFormat format, bool foldCase, bool normalize) {
  return std::uint32_t{FormatCode(format)} | (foldCase ? 0x100u : 0u) | (normalize ? 0x200u : 0u);
}
std::uint32_t SettingsCode(const TCountSettings& settings) {
  return SettingsCode(settings.Format, settings.FoldCase, settings.Normalize);
}

// The header both kinds of file begin with.
struct THeader {
  std::uint32_t Version = kPartialsVersion;
  std::uint32_t Settings = 0;
  std::uint32_t Parts = 0;
  std::uint32_t Part = 0;
  std::uint64_t Tokens = 0;   // of the shard, or with a share of the corpus
  std::uint64_t Entries = 0;  // types of a part file; the corpus digest of a share
};
constexpr std::size_t kHeaderBytes = 8 + 4 * 4 + 8 * 2;

std::string HeaderBytes(const char (&magic)[8], const THeader& header) {
  std::string out(magic, sizeof magic);
  PutU32(out, header.Version);
  PutU32(out, header.Settings);
  PutU32(out, header.Parts);
  PutU32(out, header.Part);
  PutU64(out, header.Tokens);
  PutU64(out, header.Entries);
  return out;
}

std::FILE* OpenFile(const std::string& name, const char* mode, int& error) {
  errno = 0;
#ifdef _WIN32
  std::filesystem::path path;
  try {
    path = Utf8Path(name);
  } catch (const std::filesystem::filesystem_error& failure) {
    error = failure.code().value() != 0 ? failure.code().value() : EILSEQ;
    return nullptr;
  }
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  std::FILE* file = _wfopen(path.c_str(), wideMode.c_str());
#else
  std::FILE* file = std::fopen(name.c_str(), mode);
#endif
  error = file ? 0 : (errno != 0 ? errno : ENOENT);
  return file;
}

// A file written under a temporary name beside its own, renamed to it when whole: a reader
// never sees it half written, and a writer that dies leaves only the temporary file behind.
class TAtomicFile {
 public:
  TAtomicFile(std::string name) : name_(std::move(name)) {
    std::random_device random;
    temporary_ = name_ + ".partial-" + std::to_string(random()) + std::to_string(random());
    file_ = OpenFile(temporary_, "w+b", error_);
  }
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;
  ~TAtomicFile() {
    if (file_) {
      std::fclose(file_);
      std::error_code ignored;
      std::filesystem::remove(Utf8Path(temporary_), ignored);
    }
  }

  bool Opened() const { return file_ != nullptr; }
  int Error() const { return error_; }
  const std::string& Name() const { return name_; }

  bool Write(std::string_view bytes) {
    if (bytes.empty()) return true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) return true;
    error_ = errno != 0 ? errno : EIO;
    return false;
  }

  // Writes `bytes` again at the file's start.
  bool Rewrite(std::string_view bytes) {
    if (std::fseek(file_, 0, SEEK_SET) != 0) {
      error_ = errno != 0 ? errno : EIO;
      return false;
    }
    return Write(bytes);
  }

  // Closes the file and gives it its name; false, with the error, when that fails.
  bool Finish() {
    std::FILE* file = std::exchange(file_, nullptr);
    errno = 0;
    if (std::fclose(file) != 0) {
      error_ = errno != 0 ? errno : EIO;
      Remove();
      return false;
    }
    std::error_code error;
    std::filesystem::rename(Utf8Path(temporary_), Utf8Path(name_), error);
    if (error) {
      error_ = error.value();
      Remove();
      return false;
    }
    return true;
  }

 private:
  void Remove() {
    std::error_code ignored;
    std::filesystem::remove(Utf8Path(temporary_), ignored);
  }

  std::string name_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
};

TPartialsResult Fault(TPartialsStatus status, const std::string& name, int error = 0,
                      std::uint64_t found = 0) {
  return {status, name, error, found};
}

// Reads a part or a share in order, each field as it was written.
class TReader {
 public:
  explicit TReader(std::string name) : name_(std::move(name)) {
    file_ = OpenFile(name_, "rb", error_);
    if (file_) std::setvbuf(file_, nullptr, _IOFBF, std::size_t{1} << 16);
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(Utf8Path(name_), unknown);
    if (!unknown) size_ = size;
  }
  TReader(const TReader&) = delete;
  TReader& operator=(const TReader&) = delete;
  ~TReader() {
    if (file_) std::fclose(file_);
  }

  // Done, or why the file cannot be read from.
  TPartialsResult Status() const {
    if (!file_) return Fault(TPartialsStatus::CannotOpen, name_, error_);
    if (error_ != 0) return Fault(TPartialsStatus::CannotRead, name_, error_);
    if (short_) return Fault(TPartialsStatus::Malformed, name_);
    return {};
  }
  bool Good() const { return file_ && error_ == 0 && !short_; }
  const std::string& Name() const { return name_; }

  bool Read(char* into, std::size_t bytes) {
    if (!Good()) return false;
    if (std::fread(into, 1, bytes, file_) == bytes) {
      read_ += bytes;
      return true;
    }
    if (std::ferror(file_)) {
      error_ = errno != 0 ? errno : EIO;
    } else {
      short_ = true;
    }
    return false;
  }
  std::uint32_t U32() {
    unsigned char bytes[4] = {};
    Read(reinterpret_cast<char*>(bytes), sizeof bytes);
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
  }
  std::uint64_t U64() {
    unsigned char bytes[8] = {};
    Read(reinterpret_cast<char*>(bytes), sizeof bytes);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
  }
  // The bytes the file holds after those read, as its size said when it was opened; at most
  // what a field may claim to follow.
  std::uint64_t Left() const { return size_ > read_ ? size_ - read_ : 0; }
  // True when the file has nothing left.
  bool AtEnd() {
    if (!Good()) return false;
    return std::fgetc(file_) == EOF && !std::ferror(file_);
  }

  // The header, checked against the magic, the version and the settings; Done or the fault.
  TPartialsResult Header(const char (&magic)[8], std::uint32_t settings, THeader& header) {
    char found[8] = {};
    Read(found, sizeof found);
    if (error_ != 0) return Status();
    // Fewer bytes than a magic, or others: not a file of this kind at all.
    if (short_ || std::memcmp(found, magic, sizeof found) != 0) {
      return Fault(TPartialsStatus::NotPartials, name_);
    }
    header.Version = U32();
    if (Good() && header.Version != kPartialsVersion) {
      return Fault(TPartialsStatus::OtherVersion, name_, 0, header.Version);
    }
    header.Settings = U32();
    header.Parts = U32();
    header.Part = U32();
    header.Tokens = U64();
    header.Entries = U64();
    if (!Good()) return Status();
    if (header.Settings != settings) {
      TPartialsResult fault = Fault(TPartialsStatus::OtherSettings, name_);
      const std::uint32_t format = header.Settings & 0xFF;
      fault.FoundFormat = format == 1   ? TInputFormat::Vertical
                          : format == 2 ? TInputFormat::FrequencyList
                                        : TInputFormat::Text;
      fault.FoundFoldCase = (header.Settings & 0x100u) != 0;
      fault.FoundNormalize = (header.Settings & 0x200u) != 0;
      return fault;
    }
    if (header.Parts == 0 || header.Parts > kMaxParts || header.Part >= header.Parts) {
      return Fault(TPartialsStatus::Malformed, name_);
    }
    return {};
  }

 private:
  std::string name_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
  bool short_ = false;
  std::uint64_t size_ = ~std::uint64_t{0};  // unknown: no bound
  std::uint64_t read_ = 0;
};

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3u;
  }
  return hash;
}

// A digest of the shards' tokens in order, FNV-1a over their little-endian bytes without the
// type hash's finish, as the share file's layout has it.
std::uint64_t CorpusDigest(const std::vector<std::uint64_t>& shardTokens) {
  std::string bytes;
  PutU64(bytes, shardTokens.size());
  for (const std::uint64_t tokens : shardTokens) PutU64(bytes, tokens);
  return Fnv1a(bytes);
}

std::vector<std::uint64_t> RisingSizes(std::vector<std::uint64_t> sizes) {
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

}  // namespace

std::uint64_t StableTypeHash(std::string_view type) {
  std::uint64_t hash = Fnv1a(type);
  hash ^= hash >> 30;
  hash *= 0xBF58476D1CE4E5B9u;
  hash ^= hash >> 27;
  hash *= 0x94D049BB133111EBu;
  hash ^= hash >> 31;
  return hash;
}

std::uint32_t PartOf(std::uint64_t hash, std::uint32_t parts) {
  return static_cast<std::uint32_t>(absl::Uint128High64(absl::uint128(hash) * parts));
}

std::string PartFileName(std::uint32_t part) { return "part-" + std::to_string(part) + ".qsp"; }

TPartialsResult WriteShardParts(const std::string& folder, std::uint32_t parts,
                                const TCountSettings& settings, std::uint64_t tokens,
                                const TCorpusOrder* order, const TTypeTable* types) {
  std::error_code made;
  std::filesystem::create_directories(Utf8Path(folder), made);
  if (made) return Fault(TPartialsStatus::CannotOpen, folder, made.value());
  const std::filesystem::path base = Utf8Path(folder);
  for (std::uint32_t first = 0; first < parts; first += kPartsAPass) {
    const std::uint32_t count = std::min(kPartsAPass, parts - first);
    std::vector<std::unique_ptr<TAtomicFile>> files;
    std::vector<std::string> buffers(count);
    std::vector<std::uint64_t> entries(count, 0);
    THeader header;
    header.Settings = SettingsCode(settings);
    header.Parts = parts;
    header.Tokens = tokens;
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::u8string name = (base / PartFileName(first + k)).u8string();
      files.push_back(std::make_unique<TAtomicFile>(std::string(name.begin(), name.end())));
      if (!files.back()->Opened()) {
        return Fault(TPartialsStatus::CannotOpen, files.back()->Name(), files.back()->Error());
      }
      header.Part = first + k;
      buffers[k] = HeaderBytes(kPartMagic, header);
    }
    TPartialsResult fault;
    auto put = [&](std::string_view type, const TSeen& seen) {
      if (fault.Status != TPartialsStatus::Done) return;
      const std::uint32_t part = PartOf(StableTypeHash(type), parts);
      if (part < first || part >= first + count) return;
      const std::uint32_t k = part - first;
      std::string& out = buffers[k];
      PutU32(out, static_cast<std::uint32_t>(type.size()));
      out.append(type);
      PutU64(out, seen.Times);
      PutU64(out, FilePosition(seen.First));
      PutU64(out, FilePosition(seen.Second));
      ++entries[k];
      if (out.size() >= (std::size_t{1} << 16)) {
        if (!files[k]->Write(out)) {
          fault = Fault(TPartialsStatus::CannotWrite, files[k]->Name(), files[k]->Error());
        }
        out.clear();
      }
    };
    if (order) {
      TPartialsAccess::ForEach(*order, put);
    } else if (types) {
      TPartialsAccess::ForEach(*types, put);
    }
    if (fault.Status != TPartialsStatus::Done) return fault;
    for (std::uint32_t k = 0; k < count; ++k) {
      header.Part = first + k;
      header.Entries = entries[k];
      TAtomicFile& file = *files[k];
      if (!file.Write(buffers[k]) || !file.Rewrite(HeaderBytes(kPartMagic, header)) ||
          !file.Finish()) {
        return Fault(TPartialsStatus::CannotWrite, file.Name(), file.Error());
      }
    }
  }
  return {};
}

TPartialsResult MergePart(const std::vector<std::string>& folders, std::uint32_t part,
                          const TCountSettings& settings, const TSizesAsked& sizesAsked,
                          unsigned threads, TShare& share) {
  const std::uint32_t settingsCode = SettingsCode(settings);
  // Every header first: the corpus's tokens are known only from all of them, and a file that
  // does not belong is refused before any work.
  std::vector<std::unique_ptr<TReader>> readers;
  std::vector<THeader> headers;
  std::vector<std::filesystem::path> seenFolders;
  std::uint32_t parts = 0;
  std::uint64_t tokens = 0;
  for (const std::string& folder : folders) {
    const std::filesystem::path path = Utf8Path(folder);
    for (const std::filesystem::path& before : seenFolders) {
      std::error_code error;
      if (std::filesystem::equivalent(before, path, error)) {
        return Fault(TPartialsStatus::SameShardTwice, folder);
      }
    }
    seenFolders.push_back(path);
    const std::u8string name = (path / PartFileName(part)).u8string();
    readers.push_back(std::make_unique<TReader>(std::string(name.begin(), name.end())));
    TReader& reader = *readers.back();
    if (const TPartialsResult status = reader.Status(); status.Status != TPartialsStatus::Done) {
      return status;
    }
    THeader header;
    if (const TPartialsResult status = reader.Header(kPartMagic, settingsCode, header);
        status.Status != TPartialsStatus::Done) {
      return status;
    }
    const std::string shown(name.begin(), name.end());
    if (parts == 0) parts = header.Parts;
    if (header.Parts != parts) return Fault(TPartialsStatus::OtherParts, shown, 0, header.Parts);
    if (header.Part != part) return Fault(TPartialsStatus::WrongPart, shown, 0, header.Part);
    // In reading order a corpus position takes 48 bits (as in one count), below kNowhere.
    const std::uint64_t most =
        settings.Format == TInputFormat::FrequencyList ? kMaxCount : kNowhere - 1;
    if (header.Tokens > most - tokens) {
      return Fault(TPartialsStatus::TooManyTokens, shown, 0, most);
    }
    tokens += header.Tokens;
    headers.push_back(header);
  }
  // Positions become corpus positions at once: the tokens of the shards before are added to a
  // shard's own, and each shard is one piece of the order, starting at its first token.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pieces;
  std::vector<std::uint64_t> shardTokens;
  TOccurrenceTable table;
  std::uint64_t before = 0;
  for (std::size_t s = 0; s < readers.size(); ++s) {
    TReader& reader = *readers[s];
    const THeader& header = headers[s];
    pieces.emplace_back(before, header.Tokens);
    shardTokens.push_back(header.Tokens);
    auto positionOf = [&](std::uint64_t token) {
      return token == kNowhere ? kNowhere : before + token;
    };
    std::string type;
    for (std::uint64_t e = 0; e < header.Entries; ++e) {
      const std::uint32_t length = reader.U32();
      // A length past the file's end is damage, found before a string of that length is made.
      if (!reader.Good() || length > (std::uint32_t{1} << 30)) break;
      if (length > reader.Left()) return Fault(TPartialsStatus::Malformed, reader.Name());
      type.resize(length);
      reader.Read(type.data(), length);
      TSeen seen;
      seen.Times = reader.U64();
      seen.First = reader.U64();
      seen.Second = reader.U64();
      if (seen.First == kFileNowhere) seen.First = kNowhere;
      if (seen.Second == kFileNowhere) seen.Second = kNowhere;
      if (!reader.Good()) break;
      // A position outside the shard, a second before the first, or a count that cannot be: the
      // bytes are not what a shard step wrote.
      const bool ordered = settings.Format != TInputFormat::FrequencyList;
      if (seen.Times == 0 || seen.Times > header.Tokens ||
          (ordered && (seen.First >= header.Tokens ||
                       (seen.Second != kNowhere &&
                        (seen.Second >= header.Tokens || seen.Second <= seen.First)) ||
                       (seen.Times == 1) != (seen.Second == kNowhere)))) {
        return Fault(TPartialsStatus::Malformed, reader.Name());
      }
      seen.First = positionOf(seen.First);
      seen.Second = positionOf(seen.Second);
      TPartialsAccess::Join(table, type, seen);
    }
    if (const TPartialsResult status = reader.Status(); status.Status != TPartialsStatus::Done) {
      return status;
    }
    if (!reader.AtEnd()) {
      if (const TPartialsResult status = reader.Status(); status.Status != TPartialsStatus::Done) {
        return status;
      }
      return Fault(TPartialsStatus::Malformed, reader.Name());
    }
    before += header.Tokens;
  }
  share = TShare{};
  share.Format = settings.Format;
  share.FoldCase = settings.FoldCase;
  share.Normalize = settings.Normalize;
  share.Parts = parts;
  share.Part = part;
  share.Corpus = CorpusDigest(shardTokens);
  const TTypeFigures figures = TPartialsAccess::Figures(table);
  share.Whole = {tokens, figures.Types, figures.Hapax};
  if (settings.Format == TInputFormat::FrequencyList) return {};
  share.Spectrum = TPartialsAccess::Spectrum(table);
  const std::vector<std::uint64_t> sizes = RisingSizes(sizesAsked(tokens));
  TCorpusOrder order;
  order.Take(std::move(table), figures, pieces, threads);
  share.At = order.FiguresAt(sizes, threads);
  return {};
}

TPartialsResult WriteShare(const std::string& file, const TShare& share) {
  THeader header;
  header.Settings = SettingsCode(share.Format, share.FoldCase, share.Normalize);
  header.Parts = share.Parts;
  header.Part = share.Part;
  header.Tokens = share.Whole.Tokens;
  header.Entries = share.Corpus;
  std::string out = HeaderBytes(kShareMagic, header);
  PutU64(out, share.Whole.Types);
  PutU64(out, share.Whole.Hapax);
  PutU64(out, share.At.size());
  for (const TCorpusFigures& at : share.At) {
    PutU64(out, at.Tokens);
    PutU64(out, at.Types);
    PutU64(out, at.Hapax);
  }
  PutU64(out, share.Spectrum.size());
  for (const TSpectrumCount& row : share.Spectrum) {
    PutU64(out, row.Times);
    PutU64(out, row.Types);
  }
  TAtomicFile written(file);
  if (!written.Opened()) return Fault(TPartialsStatus::CannotOpen, file, written.Error());
  if (!written.Write(out) || !written.Finish()) {
    return Fault(TPartialsStatus::CannotWrite, file, written.Error());
  }
  return {};
}

TPartialsResult CombineShares(const std::vector<std::string>& files, const TCountSettings& settings,
                              const TSizesAsked& sizesAsked, TShare& whole) {
  whole = TShare{};
  whole.Format = settings.Format;
  whole.FoldCase = settings.FoldCase;
  whole.Normalize = settings.Normalize;
  if (files.empty()) return Fault(TPartialsStatus::PartMissing, "", 0, 0);
  std::vector<bool> given;
  std::vector<std::uint64_t> sizes;
  absl::flat_hash_map<std::uint64_t, std::uint64_t> spectrum;
  for (std::size_t f = 0; f < files.size(); ++f) {
    TReader reader(files[f]);
    if (const TPartialsResult status = reader.Status(); status.Status != TPartialsStatus::Done) {
      return status;
    }
    THeader header;
    if (const TPartialsResult status = reader.Header(kShareMagic, SettingsCode(settings), header);
        status.Status != TPartialsStatus::Done) {
      return status;
    }
    if (f == 0) {
      whole.Parts = header.Parts;
      whole.Corpus = header.Entries;
      whole.Whole.Tokens = header.Tokens;
      given.assign(header.Parts, false);
      if (settings.Format != TInputFormat::FrequencyList) {
        sizes = RisingSizes(sizesAsked(header.Tokens));
      }
      whole.At.resize(sizes.size());
      for (std::size_t i = 0; i < sizes.size(); ++i) whole.At[i].Tokens = sizes[i];
    }
    if (header.Parts != whole.Parts) {
      return Fault(TPartialsStatus::OtherParts, files[f], 0, header.Parts);
    }
    if (header.Entries != whole.Corpus || header.Tokens != whole.Whole.Tokens) {
      return Fault(TPartialsStatus::OtherCorpus, files[f]);
    }
    if (given[header.Part]) return Fault(TPartialsStatus::PartTwice, files[f], 0, header.Part);
    given[header.Part] = true;
    whole.Whole.Types += reader.U64();
    whole.Whole.Hapax += reader.U64();
    const std::uint64_t points = reader.U64();
    if (!reader.Good()) return reader.Status();
    if (points != sizes.size()) return Fault(TPartialsStatus::OtherFigures, files[f]);
    for (std::size_t i = 0; i < points; ++i) {
      const std::uint64_t size = reader.U64();
      const std::uint64_t types = reader.U64();
      const std::uint64_t hapax = reader.U64();
      if (!reader.Good()) return reader.Status();
      if (size != sizes[i]) return Fault(TPartialsStatus::OtherFigures, files[f]);
      whole.At[i].Types += types;
      whole.At[i].Hapax += hapax;
    }
    const std::uint64_t rows = reader.U64();
    for (std::uint64_t r = 0; r < rows && reader.Good(); ++r) {
      const std::uint64_t times = reader.U64();
      spectrum[times] += reader.U64();
    }
    if (!reader.Good()) return reader.Status();
    if (!reader.AtEnd()) {
      if (const TPartialsResult status = reader.Status(); status.Status != TPartialsStatus::Done) {
        return status;
      }
      return Fault(TPartialsStatus::Malformed, files[f]);
    }
  }
  for (std::uint32_t k = 0; k < given.size(); ++k) {
    if (!given[k]) return Fault(TPartialsStatus::PartMissing, "", 0, k);
  }
  for (const auto& [times, types] : spectrum) whole.Spectrum.push_back({times, types});
  std::sort(whole.Spectrum.begin(), whole.Spectrum.end(),
            [](const TSpectrumCount& a, const TSpectrumCount& b) { return a.Times < b.Times; });
  return {};
}

}  // namespace quorsel
