// The Check tab: the backtest of a counted corpus, a row for each prefix in the table and the
// whole corpus's types predicted from each prefix in the plot, by the model and with the
// exponent fitted to the prefix's growth. Qt Widgets, Qt Charts and the command layer's backtest.
#pragma once

#include <QChartView>
#include <QTableWidget>

#include "ui/TCountRun.h"

namespace quorsel::chart {

// Fills the table and the view from `observed`; without it, or without a backtest, the table
// and the plot's title say why: `counted` without `observed` is a count of a frequency list.
void BuildCheck(QChartView* view, QTableWidget* table, const TObservedCorpus* observed,
                bool counted);

}  // namespace quorsel::chart
