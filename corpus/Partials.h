// A count split across machines, exactly: each shard of a corpus (some of its files, in order) is
// counted on its own into P part files, each type going to the part its stable hash picks; each
// part is then merged from all shards into its share of the figures; the shares add up to the
// figures of the whole corpus. The file formats are set out in the counting section of the
// documentation ("Counting on many machines"); kPartialsVersion is theirs. Standard library and
// the count's types.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/CorpusCount.h"

namespace quorsel {

class TCorpusOrder;
class TTypeTable;

inline constexpr std::uint32_t kPartialsVersion = 1;
inline constexpr std::uint32_t kMaxParts = 65536;

// The hash that picks a type's part: FNV-1a of its UTF-8 bytes, finished with SplitMix64's mix.
// The same on every machine and in every build, unlike the tables' own hashes, which may be
// seeded per process.
std::uint64_t StableTypeHash(std::string_view type);

// The part, of `parts`, that a type of StableTypeHash `hash` goes to.
std::uint32_t PartOf(std::uint64_t hash, std::uint32_t parts);

// The name of part `part` in a shard's folder: part-K.qsp.
std::string PartFileName(std::uint32_t part);

enum class TPartialsStatus {
  Done,
  CannotOpen,      // File (a name in `Name`) could not be opened or made; SystemError says why
  CannotRead,      // reading File failed; SystemError says why
  CannotWrite,     // writing File failed; SystemError says why
  NotPartials,     // File does not begin as a part or a share does
  OtherVersion,    // File is of format version Found
  OtherSettings,   // File was counted with other settings than the command's
  OtherParts,      // File is one of Found parts, not of the others' number
  WrongPart,       // File holds part Found, not the part asked for
  Malformed,       // File ends early, goes on past its end, or holds a position outside its shard
  SameShardTwice,  // File is the folder of a shard given before
  PartTwice,       // File is a share of part Found, given before
  PartMissing,     // no share of part Found was given
  OtherCorpus,     // File is a share of other shards than the first share
  OtherFigures,    // File holds figures at other prefix sizes than the command asks for
  TooManyTokens,   // the shards' tokens add up to more than Found, the most a count holds
};

struct TPartialsResult {
  TPartialsStatus Status = TPartialsStatus::Done;
  std::string Name;  // the file or folder concerned
  int SystemError = 0;
  std::uint64_t Found = 0;
  // With OtherSettings, the file's.
  TInputFormat FoundFormat = TInputFormat::Text;
  bool FoundFoldCase = false;
  bool FoundNormalize = false;
};

// Writes the counted shard into `folder` (made if need be) as `parts` part files, each written
// under a temporary name and renamed when whole, so that a run cut short leaves no file that
// reads as complete and a run again over the same folder replaces what was there. `order` is a
// count in reading order; for a frequency list, which has none, `types` is its table instead and
// `order` is null.
TPartialsResult WriteShardParts(const std::string& folder, std::uint32_t parts,
                                const TCountSettings& settings, std::uint64_t tokens,
                                const TCorpusOrder* order, const TTypeTable* types);

// One part's share of the figures: its types and hapax legomena in the whole corpus, the
// corpus's tokens, its types and hapax legomena in the prefixes of the sizes asked for, and its
// spectrum rows.
struct TShare {
  TInputFormat Format = TInputFormat::Text;
  bool FoldCase = false;
  bool Normalize = false;
  std::uint32_t Parts = 0;
  std::uint32_t Part = 0;
  // A digest of the shards' tokens in order: shares of one corpus's shards have the same.
  std::uint64_t Corpus = 0;
  TCorpusFigures Whole;
  std::vector<TCorpusFigures> At;  // Tokens is the prefix's size, rising
  std::vector<TSpectrumCount> Spectrum;
};

// The prefix sizes whose figures a share must hold, from the corpus's tokens.
using TSizesAsked = std::function<std::vector<std::uint64_t>(std::uint64_t tokens)>;

// Merges part `part` of the shards in `folders` (in the corpus's order) into `share`, refusing
// parts of another version, of other settings than `settings`, of another number of parts or of
// another part. The figures are worked out on `threads` threads.
TPartialsResult MergePart(const std::vector<std::string>& folders, std::uint32_t part,
                          const TCountSettings& settings, const TSizesAsked& sizesAsked,
                          unsigned threads, TShare& share);

// Writes a share to `file`, under a temporary name renamed when whole.
TPartialsResult WriteShare(const std::string& file, const TShare& share);

// Adds up the shares of the files, which must be every part once, of the same corpus, counted
// with `settings`, with figures at the sizes `sizesAsked` gives: `whole` gets the corpus's
// figures (Part 0), its figures at those sizes and its spectrum.
TPartialsResult CombineShares(const std::vector<std::string>& files, const TCountSettings& settings,
                              const TSizesAsked& sizesAsked, TShare& whole);

}  // namespace quorsel
