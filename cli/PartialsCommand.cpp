// The three steps of a count on many machines, as quorsel-cli --count runs them: the shard step
// (--partials), the part merge (--merge-part) and the combination (--combine), which prints
// through the count's own printing. The sentences of their faults are here, in one table.
#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>

#include "cli/Complaint.h"
#include "cli/CountCommand.h"
#include "cli/EscapedError.h"
#include "command/CountText.h"
#include "corpus/Occurrences.h"
#include "corpus/Partials.h"
#include "corpus/TypeTable.h"

namespace quorsel {

namespace {

// Runs each step by handing the command line's settings to the corpus functions, which answer with
// a result that is either Done or a fault. Report turns a fault into one complaint and an exit
// status, reading the options again where the sentence must say what this command asked for. The
// merge and the combination take their prefix sizes from the same PrefixSizesAsked, so both need
// the same options for those sizes to agree. The combined share then goes through TCombinedFigures
// into the count's own printing. An exception thrown inside a guarded step ends as a message and a
// status too.
TCountSettings SettingsOf(const TCliOptions& options) {
  TCountSettings settings;
  settings.Format = options.InputFormat;
  settings.FoldCase = options.FoldCase;
  settings.Normalize = options.Normalize;
  settings.Threads = options.Jobs;
  return settings;
}

// The settings as the options that give them.
std::string SettingsText(TInputFormat format, bool foldCase, bool normalize) {
  // The format is named even when it is plain text, so the two settings in an OtherSettings
  // sentence can be compared side by side: "--input-format=text --fold-case" against
  // "--input-format=text", for example.
  std::string text = format == TInputFormat::Vertical        ? "--input-format=vertical"
                     : format == TInputFormat::FrequencyList ? "--input-format=frequency-list"
                                                             : "--input-format=text";
  if (normalize) text += " --normalize";
  if (foldCase) text += " --fold-case";
  return text;
}

// The sentence and the exit status of a step's fault.
std::pair<std::string, int> PartialsProblem(const TPartialsResult& result,
                                            const TCliOptions& options) {
  const std::string& name = result.Name;
  const std::string found = std::to_string(result.Found);
  switch (result.Status) {
    case TPartialsStatus::Done:
      break;
    case TPartialsStatus::CannotOpen:
    case TPartialsStatus::CannotRead:
      // The error number travels in the result, because errno itself may have been overwritten by
      // calls made since the failure.
      return {name + ": " + std::strerror(result.SystemError), 2};
    case TPartialsStatus::CannotWrite:
      return {"cannot write " + name + ": " + std::strerror(result.SystemError), 2};
    case TPartialsStatus::NotPartials:
      return {name + " is not a part or a share of a count on many machines", 2};
    case TPartialsStatus::OtherVersion:
      return {name + " is of format version " + found + "; this quorsel-cli reads version " +
                  std::to_string(kPartialsVersion),
              2};
    case TPartialsStatus::OtherSettings:
      return {name + " was counted with " +
                  SettingsText(result.FoundFormat, result.FoundFoldCase, result.FoundNormalize) +
                  ", not with this command's " +
                  SettingsText(options.InputFormat, options.FoldCase, options.Normalize),
              2};
    case TPartialsStatus::OtherParts:
      return {name + " is one of " + found + " parts, unlike the files before it", 2};
    case TPartialsStatus::WrongPart:
      return {name + " holds part " + found + ", not the part asked for", 2};
    case TPartialsStatus::Malformed:
      return {name + " is cut short or damaged", 2};
    case TPartialsStatus::SameShardTwice:
      return {name + " is given twice: each shard is merged once", 2};
    case TPartialsStatus::PartTwice:
      return {name + " is a second share of part " + found, 2};
    case TPartialsStatus::PartMissing:
      return {"no share of part " + found + " is given", 2};
    case TPartialsStatus::OtherCorpus:
      return {name + " is a share of other shards than the first share", 2};
    case TPartialsStatus::OtherFigures:
      return {name +
                  " holds the figures of other prefixes: merge the parts with the --curve, --fit "
                  "or --check of the combination",
              2};
    // The one fault that ends with status 1; the others give 2. A frequency list has no reading
    // order, so its sentence speaks of counts instead.
    case TPartialsStatus::TooManyTokens:
      // Found is the most: 2^53 as one count has it, or for positions of 48 bits a little less.
      if (options.InputFormat != TInputFormat::FrequencyList) {
        return {"the shards add up to more than " + found +
                    " tokens, the most that a count in reading order holds",
                1};
      }
      return {"the counts add up to more than " + found, 1};
  }
  // Reached by Done, which Report handles before it asks for a sentence. A new status without a
  // case above would also end here, as an empty complaint with the status of success.
  return {{}, 0};
}

// The status of a step that ended as `result` says, its fault said on standard error.
int Report(const TPartialsResult& result, const TCliOptions& options) {
  if (result.Status == TPartialsStatus::Done) return 0;
  const auto [text, status] = PartialsProblem(result, options);
  Complain(text);
  return status;
}

// The standard lets hardware_concurrency return 0 when the number is not known; the max turns that
// into one thread. With --jobs=3 the answer is 3 whatever the machine has.
unsigned ThreadsOf(const TCliOptions& options) {
  return options.Jobs != 0 ? options.Jobs : std::max(1u, std::thread::hardware_concurrency());
}

// The combined shares as the printing reads them: figures only at the sizes they hold.
class TCombinedFigures : public TOrderedFigures {
 public:
  // Keeps a reference, not a copy, so the share must outlive this object.
  explicit TCombinedFigures(const TShare& whole) : whole_(whole) {}
  TCorpusFigures Whole() const override { return whole_.Whole; }
  std::vector<TCorpusFigures> FiguresAt(std::span<const std::uint64_t> sizes) const override {
    std::vector<TCorpusFigures> figures;
    for (const std::uint64_t size : sizes) {
      // The binary search needs the held figures in ascending order of Tokens. With figures held
      // at 100, 200 and 400, asking for 200 finds its entry, while asking for 300 lands on 400 and
      // fails the equality test below. The answers come back in the order of the sizes asked, a
      // repeated size giving a repeated entry.
      const auto at = std::lower_bound(
          whole_.At.begin(), whole_.At.end(), size,
          [](const TCorpusFigures& held, std::uint64_t asked) { return held.Tokens < asked; });
      // CombineShares has checked that the shares hold every size the printing asks for.
      if (at == whole_.At.end() || at->Tokens != size) {
        throw std::logic_error("the shares hold no figures at " + std::to_string(size));
      }
      figures.push_back(*at);
    }
    return figures;
  }
  std::vector<TSpectrumCount> Spectrum() const override { return whole_.Spectrum; }

 private:
  const TShare& whole_;
};

// The step must return its exit status as an int. The exception is fetched inside the handler,
// since current_exception gives nothing once the handler has been left.
template <class TStep>
int Guarded(TStep&& step) {
  try {
    return step();
  } catch (...) {
    const TEscapedError report = ReportEscapedError(std::current_exception());
    std::fprintf(stderr, "%s\n", report.Text.c_str());
    return report.Status;
  }
}

}  // namespace

int RunShardStep(const TCliOptions& options, bool showProgress,
                 const std::atomic<bool>& interrupted) {
  std::vector<std::string> files = options.Files;
  // No file named means standard input.
  if (files.empty()) files.push_back("-");
  // Text and vertical input are kept as a corpus order, a frequency list as a table of types;
  // CountFiles gets a pointer to the one it should fill and null for the other.
  const bool ordered = options.InputFormat != TInputFormat::FrequencyList;
  TCountResult result;
  TCorpusOrder order;
  TTypeTable types;
  // A status here means that the run ends with it, before any part file is written; no value means
  // that the count can go on to the parts.
  if (const std::optional<int> status =
          CountFiles(files, options, showProgress, interrupted, result, ordered ? &order : nullptr,
                     ordered ? nullptr : &types)) {
    return *status;
  }
  return Guarded([&] {
    // Both options are dereferenced without a test, so this step may run only when --partials and
    // --parts are set. A null order goes with a frequency list; otherwise the table passed along
    // is still empty.
    return Report(WriteShardParts(*options.Partials, *options.Parts, SettingsOf(options),
                                  result.Tokens, ordered ? &order : nullptr, &types),
                  options);
  });
}

int RunMergeStep(const TCliOptions& options) {
  return Guarded([&] {
    TShare share;
    const TPartialsResult merged = MergePart(
        options.Files, *options.MergePart, SettingsOf(options),
        [&](std::uint64_t tokens) { return PrefixSizesAsked(options, tokens); }, ThreadsOf(options),
        share);
    // The share file is written only after a merge that ended as Done, so a faulty shard leaves it
    // untouched.
    if (merged.Status != TPartialsStatus::Done) return Report(merged, options);
    return Report(WriteShare(*options.Share, share), options);
  });
}

int RunCombineStep(const TCliOptions& options, const TNumberFormat& format,
                   const std::atomic<bool>& interrupted) {
  return Guarded([&] {
    TShare whole;
    const TPartialsResult combined = CombineShares(
        options.Files, SettingsOf(options),
        [&](std::uint64_t tokens) { return PrefixSizesAsked(options, tokens); }, whole);
    if (combined.Status != TPartialsStatus::Done) return Report(combined, options);
    TCountResult result;
    // The printing takes the totals from this result and the figures at prefixes from the adapter,
    // so both are drawn from the same combined share.
    result.Tokens = whole.Whole.Tokens;
    result.Types = whole.Whole.Types;
    result.Hapax = whole.Whole.Hapax;
    // The temporary adapter lives until PrintCounted returns, and the share it refers to lives
    // longer.
    return PrintCounted(TCombinedFigures(whole), result, options, format, interrupted);
  });
}

}  // namespace quorsel
