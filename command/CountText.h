// The sentences that tell the user how a count of a corpus went, in one table for the command
// line and the windows alike: what stopped it, with the command line's exit status, and what to
// know about figures it did give. The texts carry no program name and no "warning:": the command
// line puts those in front, the windows show the sentence as it is. Standard library and the
// count's result type.
#pragma once

#include <string>
#include <vector>

#include "corpus/CorpusCount.h"

namespace quorsel {

// What a count's status says, and the command line's exit status for it.
struct TCountMessage {
  std::string Text;  // one line; empty when counted or cancelled (which the user asked for)
  int Status = 0;
};

// The message of `result`'s status. `files` are the names the count was given, "-" standard
// input.
TCountMessage CountProblem(const TCountResult& result, const std::vector<std::string>& files);

// Where a figure is given to a calculation: the command line's options, or the window's boxes.
enum class TFigurePlace { Options, Boxes };

// What the user should know of figures that were counted, one sentence each: invalid UTF-8 read
// as U+FFFD (ReplacementWarnings), and figures of 0, which a calculation reads as 1
// (ZeroFigureWarnings, naming the figure's option or box); CountWarnings has both, for the
// command line. Empty when there is nothing to say.
std::vector<std::string> ReplacementWarnings(const TCountResult& result,
                                             const std::vector<std::string>& files);
std::vector<std::string> ZeroFigureWarnings(const TCountResult& result,
                                            TFigurePlace place = TFigurePlace::Options);
std::vector<std::string> CountWarnings(const TCountResult& result,
                                       const std::vector<std::string>& files);

// The window's forms: CountProblem's text, and the warnings one a line, naming the boxes.
std::string CountProblemText(const TCountResult& result, const std::vector<std::string>& files);
std::string CountWarningText(const TCountResult& result, const std::vector<std::string>& files);

}  // namespace quorsel
