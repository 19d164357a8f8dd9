// The tables of a calculation's path and of a planned corpus's spectrum, as CSV text for tools:
// separator ",", numbers in the shortest form that reads back to the same double, "." as the
// decimal point whatever the user's settings. The command line prints them and the chart
// window saves them, so both give the same bytes. Standard library, the model, and the figures
// struct of corpus/CorpusCount.h.
#pragma once

#include <string>
#include <vector>

#include "corpus/CorpusCount.h"
#include "model/GrowthPath.h"

namespace quorsel {

// The shortest text that reads back as `value`, with "." as the decimal point.
std::string ShortestText(double value);

// Header "tokens,types,hapax,selected" (no selected column in the frequency question), then a
// line for each point; lines end with "\n".
std::string PathTable(const TGrowthPath& path);

// The observed growth of a counted corpus: header "tokens,types,hapax", then a line of whole
// numbers for each prefix.
std::string CountCurveTable(const std::vector<TCorpusFigures>& curve);

// Header "times,exactly,or-less,or-more", then a line for each k from 1.
std::string SpectrumTable(const std::vector<TSpectrumRow>& spectrum);

}  // namespace quorsel
