// The Spectrum tab: the planned corpus's types that occur exactly k times (bars) and k times or
// more (a line), k from 1 to 50, on a logarithmic count axis. Qt Charts and the core's tables.
#pragma once

#include <QChartView>
#include <QString>

#include "ui/TPlanRecord.h"

namespace quorsel::chart {

// Fills the view with a new chart of the plan's spectrum; a title that says why alone without a
// plan or spectrum.
void BuildSpectrum(QChartView* view, const TPlanRecord* plan);
// Chooses the count axis's labels again for the view's size.
void FitSpectrumAxis(QChartView* view, const TPlanRecord* plan);
// The counts of the bar at `place` on the k axis; empty off the bars.
QString SpectrumPositionText(const TPlanRecord& plan, double place);

}  // namespace quorsel::chart
