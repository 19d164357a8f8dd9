// Times the growth loop of the solvers (ChcePocetTypu, with its chunks, progress and cancel
// checks) against an ideal loop in the same build: one dependent multiply and divide per token
// and nothing else. Rounds alternate between the two; the medians and the median of the
// per-round ratios are printed. Then the same for the Calculate command's solver run with its
// path recorded (RunSolverAlongPath with the chart's 1001 points) against the plain run
// (RunSolver) of the same calculation. Usage: quorsel-bench [tokens per run] [rounds]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "command/Calculate.h"
#include "model/Solvers.h"

namespace {

using quorsel::bench::PrintSpread;
using quorsel::bench::SecondsOf;

// Asks for cancellation and reports progress as a window would: an atomic-free flag read and a
// counter, once per chunk.
class TBenchContext : public quorsel::TSolverContext {
 public:
  void ShowNotice(const quorsel::TNotice&) override {}
  void Progress(std::uint64_t done, std::uint64_t) override { lastDone_ = done; }
  bool CancelRequested() override { return cancel_; }
  std::uint64_t lastDone_ = 0;
  volatile bool cancel_ = false;
};

[[gnu::noinline]] double IdealGrowth(double N, double c, double a, std::uint64_t steps) {
  for (std::uint64_t i = 0; i < steps; ++i) {
    N = N + 1.0;
    c = c * N / (N - a);
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const double steps = argc > 1 ? std::atof(argv[1]) : 2e8;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  // A corpus of 100 M tokens, 2 M types, 1 M hapax legomena (a = 0.5).
  volatile double tokens = 1e8, types = 2e6, hapax = 1e6;
  const double planned = tokens + steps - 1.0;  // ChcePocetTypu takes planned - tokens + 1 steps

  std::vector<double> solver, ideal, ratio;
  double sink = 0.0;
  for (int round = 0; round < rounds; ++round) {
    TBenchContext context;
    const double s = SecondsOf([&] {
      sink +=
          quorsel::ChcePocetTypu(tokens, types, hapax, planned, 1, quorsel::TMode::OrMore, context);
    });
    const double i = SecondsOf([&] {
      sink += IdealGrowth(tokens, types, hapax / types, static_cast<std::uint64_t>(steps));
    });
    solver.push_back(s / steps * 1e9);
    ideal.push_back(i / steps * 1e9);
    ratio.push_back(s / i);
  }
  std::printf("growth loop, %.0f tokens a run, %d rounds (median, min, max)\n", steps, rounds);
  PrintSpread("solver:", solver, " ns/token", "");
  PrintSpread("ideal: ", ideal, " ns/token", "");
  PrintSpread("ratio solver/ideal:", ratio, "", "   [target: at most 1.05]");

  // The chart's recording: the types, hapax and selected chains carried along the solver's own.
  const quorsel::TSolveOrder order{{quorsel::TSolverKind::ChcePocetTypu, tokens, types, hapax,
                                    planned, 0.0, 3, quorsel::TMode::OrMore},
                                   quorsel::TBox::LabelNovyTypu};
  std::vector<double> plain, recorded, recording;
  for (int round = 0; round < rounds; ++round) {
    TBenchContext context;
    quorsel::TGrowthPath path;
    // Alternate which goes first, so that a slow phase of a shared machine hits both alike.
    const auto runPlain = [&] {
      return SecondsOf([&] { sink += quorsel::RunSolver(order, context).value_or(0.0); });
    };
    const auto runRecorded = [&] {
      return SecondsOf(
          [&] { sink += quorsel::RunSolverAlongPath(order, 1001, context, path).value_or(0.0); });
    };
    double p, r;
    if (round % 2 == 0) {
      p = runPlain();
      r = runRecorded();
    } else {
      r = runRecorded();
      p = runPlain();
    }
    plain.push_back(p / steps * 1e9);
    recorded.push_back(r / steps * 1e9);
    recording.push_back(r / p);
  }
  std::printf("path recording, %.0f tokens a run, 1001 points, %d rounds (median, min, max)\n",
              steps, rounds);
  PrintSpread("RunSolver:         ", plain, " ns/token", "");
  PrintSpread("RunSolverAlongPath:", recorded, " ns/token", "");
  PrintSpread("ratio recorded/plain:", recording, "", "   [target: at most 1.05]");
  std::printf("  (checksum %g)\n", sink);
  return 0;
}
