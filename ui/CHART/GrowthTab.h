// The Growth tab: the model's growth of the types, the hapax legomena and the selected count from
// the current corpus to the answer, the types grown with the fitted exponent, and the observed
// growth of a counted corpus, on linear or logarithmic axes. Qt Charts and the core's tables.
#pragma once

#include <QChartView>
#include <QString>

#include "ui/TCountRun.h"
#include "ui/TPlanRecord.h"

namespace quorsel::chart {

// What the tab draws: a plan, an observed growth or both (either may be null).
struct TGrowthContents {
  const TPlanRecord* Plan = nullptr;
  const TObservedCorpus* Observed = nullptr;
  bool Log = false;
  // With neither: why the tab is empty, in lines, for its title.
  QString Empty;
};

// Fills the view with a new chart of `contents`, its axes fitted to the view's size.
void BuildGrowth(QChartView* view, const TGrowthContents& contents);
// Chooses the axes' labels again for the view's size; keeps the axes where they stay the same.
void FitGrowthAxes(QChartView* view, const TGrowthContents& contents);
// The size of the current corpus or of the answer when `scene` (in the view's scene) lies within
// `reach` pixels of its marker's middle, the marker being that wide on either side; `tokens`
// otherwise.
double MarkerSize(const QChartView* view, const TPlanRecord& plan, bool log, QPointF scene,
                  double reach, double tokens);
// The figures at the recorded size nearest to `tokens`; empty without a plan.
QString GrowthPositionText(const TPlanRecord& plan, double tokens);

// The figures of the observed point drawn nearest to `scene` (in the view's scene), when one lies
// within `reach` pixels; empty otherwise.
QString ObservedPositionText(const QChartView* view, const TGrowthContents& contents, QPointF scene,
                             double reach);

}  // namespace quorsel::chart
