#include "ui/CHART/CheckTab.h"

#include <QHeaderView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QScatterSeries>
#include <QScrollBar>
#include <QTableWidgetItem>

#include <algorithm>

#include "ui/CHART/ChartParts.h"

namespace quorsel::chart {

namespace {

// The markers' sizes: the model's circle around the fitted square.
constexpr double kModelMarker = 14.0;
constexpr double kFittedMarker = 7.0;
static_assert(kModelMarker - 2.0 > kFittedMarker * 1.5, "the square's diagonal inside the ring");
// The rows the table shows at least, however small the window.
constexpr int kShownRows = 3;

// Keeps the table tall enough for its header and its first rows (and a scroll bar below them),
// and no taller than all its rows: the plot has the rest.
void KeepRows(QTableWidget* table) {
  // The scroll bar's height is reserved whether or not the bar is showing, so its appearance does
  // not cover a row.
  const int frame = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth() +
                    table->horizontalScrollBar()->sizeHint().height();
  // A row of several messages may take more than a line, and shows in part.
  int first = 0;
  // Each row counts for at most one default line here, so a first row with four lines of messages
  // adds one line to the minimum, not four. A table with fewer than three rows counts just those
  // it has.
  for (int row = 0; row < std::min(table->rowCount(), kShownRows); ++row) {
    first += std::min(table->rowHeight(row), table->verticalHeader()->defaultSectionSize());
  }
  // Row heights must be final before this point, which is why the callers resize the rows first.
  // The minimum is set before the maximum because the maximum is computed from it.
  table->setMinimumHeight(frame + first);
  int rows = 0;
  for (int row = 0; row < table->rowCount(); ++row) rows += table->rowHeight(row);
  table->setMaximumHeight(std::max(table->minimumHeight(), frame + rows));
}

}  // namespace

void BuildCheck(QChartView* view, QTableWidget* table, const TObservedCorpus* observed,
                bool counted) {
  QChart* chart = NewChart(view);
  table->clear();
  table->setRowCount(0);
  if (!observed || observed->Check.empty()) {
    const QString why = observed ? QStringLiteral(
                                       "The corpus is too small to check: its first tenth has no "
                                       "tokens.")
                        : counted
                            ? QStringLiteral(
                                  "A frequency list has no order: the model cannot be checked "
                                  "on its growth. Count running text or a vertical corpus to "
                                  "check it.")
                            : QStringLiteral(
                                  "Count a corpus (Count… in the main window) to check the "
                                  "model on it.");
    table->setColumnCount(1);
    table->setHorizontalHeaderLabels({QString()});
    table->horizontalHeader()->setStretchLastSection(true);
    table->setRowCount(1);
    auto* item = new QTableWidgetItem(why);
    item->setToolTip(why);
    table->setItem(0, 0, item);
    table->setWordWrap(true);
    table->resizeRowsToContents();
    KeepRows(table);
    chart->setTitle(QStringLiteral("No check to plot"));
    return;
  }
  const quorsel::TCorpusFigures& whole = observed->Whole;
  const auto number = [](std::uint64_t value) { return Number(static_cast<double>(value), 0); };
  const QStringList headers = {
      QStringLiteral("prefix"), QStringLiteral("tokens"), QStringLiteral("types"),
      QStringLiteral("hapax"),
      // Whether each range held, in view at every size; then each answer of the model beside
      // the fitted one, the comparison the tab is for, the types' pair in view at the window's
      // first size; the ranges themselves further on.
      QStringLiteral("range of\ntypes"), QStringLiteral("range of\nhapax"),
      QStringLiteral("range of\ntokens"),
      QStringLiteral("predicted types\n(counted %1)").arg(number(whole.Types)),
      QStringLiteral("error"), QStringLiteral("fitted\ntypes"), QStringLiteral("error"),
      QStringLiteral("predicted hapax\n(counted %1)").arg(number(whole.Hapax)),
      QStringLiteral("error"), QStringLiteral("fitted\nhapax"), QStringLiteral("error"),
      QStringLiteral("predicted tokens for\n%1 types (counted %2)")
          .arg(number(whole.Types), number(whole.Tokens)),
      QStringLiteral("error"), QStringLiteral("fitted\ntokens"), QStringLiteral("error"),
      QStringLiteral("fitted\nexponent"), QStringLiteral("types range,\nlow to high"),
      QStringLiteral("hapax range,\nlow to high"), QStringLiteral("tokens range,\nlow to high"),
      QStringLiteral("messages")};
  table->horizontalHeader()->setStretchLastSection(false);
  table->setColumnCount(static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  // Every figure in the locale's grouping, whole as the calculation answers it, and the errors
  // with the two decimals of the CSV table.
  const auto percent = [](const quorsel::TBacktestAnswer& answer) {
    return answer.ErrorPercent ? QStringLiteral("%1 %").arg(Number(*answer.ErrorPercent, 2))
                               : QString();
  };
  const auto predicted = [](const quorsel::TBacktestAnswer& answer) {
    return answer.Value ? Number(*answer.Value, 0) : QString();
  };
  // The range of a question, and whether the whole corpus's figure lies in it; nothing without
  // a fit.
  const auto range = [](const std::optional<quorsel::TBacktestRange>& checked) {
    if (!checked || !checked->Range.Low) return QString();
    const QString low = Number(*checked->Range.Low, 0);
    return checked->Range.High
               ? QStringLiteral("%1 to %2").arg(low, Number(*checked->Range.High, 0))
               : QStringLiteral("%1 or more").arg(low);
  };
  const auto held = [](const std::optional<quorsel::TBacktestRange>& checked) {
    if (!checked || !checked->Range.Low) return QString();
    return checked->Held ? QStringLiteral("held") : QStringLiteral("missed");
  };
  table->setRowCount(static_cast<int>(observed->Check.size()));
  auto* model = new QScatterSeries;
  model->setName(QStringLiteral("the model's"));
  // Where both answers are alike the fitted square lies on the model's circle: the circle is a
  // ring wider than the square's diagonal, so that neither hides the other.
  model->setMarkerSize(kModelMarker);
  model->setColor(Qt::transparent);
  QPen ring(QColor(0xbf, 0x59, 0x3e));
  ring.setWidthF(2.0);
  model->setPen(ring);
  auto* fittedPredicted = new QScatterSeries;
  fittedPredicted->setName(QStringLiteral("fitted to the prefix's growth"));
  fittedPredicted->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  fittedPredicted->setMarkerSize(kFittedMarker);
  fittedPredicted->setColor(QColor(0x10, 0x60, 0x90));
  auto* wholeLine = new QLineSeries;
  wholeLine->setName(QStringLiteral("counted in the whole corpus"));
  wholeLine->setColor(QColor(0x20, 0x9f, 0xdf));
  TRange x, y;
  for (int row = 0; row < table->rowCount(); ++row) {
    const quorsel::TBacktestRow& check = observed->Check[static_cast<std::size_t>(row)];
    QString messages;
    for (const std::string& message : check.Messages) {
      if (!messages.isEmpty()) messages += QLatin1Char('\n');
      messages += QString::fromStdString(message);
    }
    const QStringList cells = {
        QString::fromStdString(check.Fraction.Text())
            .replace(QLatin1Char('.'), QLocale().decimalPoint()),
        number(check.Prefix.Tokens),
        number(check.Prefix.Types),
        number(check.Prefix.Hapax),
        held(check.TypesRange),
        held(check.HapaxRange),
        held(check.TokensRange),
        predicted(check.Types),
        percent(check.Types),
        predicted(check.FittedTypes),
        percent(check.FittedTypes),
        predicted(check.Hapax),
        percent(check.Hapax),
        predicted(check.FittedHapax),
        percent(check.FittedHapax),
        predicted(check.Tokens),
        percent(check.Tokens),
        predicted(check.FittedTokens),
        percent(check.FittedTokens),
        check.FittedExponent ? QLocale().toString(*check.FittedExponent, 'g', 6) : QString(),
        range(check.TypesRange),
        range(check.HapaxRange),
        range(check.TokensRange),
        messages};
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      if (column < cells.size() - 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(row, column, item);
    }
    for (const auto& [answer, series] :
         {std::pair{&check.Types, model}, std::pair{&check.FittedTypes, fittedPredicted}}) {
      if (!answer->Value) continue;
      const double tokens = static_cast<double>(check.Prefix.Tokens);
      series->append(tokens, *answer->Value);
      x.Cover(tokens);
      y.Cover(*answer->Value);
    }
  }
  table->resizeColumnsToContents();
  table->resizeRowsToContents();
  KeepRows(table);
  if (model->count() == 0 && fittedPredicted->count() == 0) {
    delete model;
    delete fittedPredicted;
    delete wholeLine;
    return;
  }
  // The count axis spans the answers and the counted types, not from 0: errors of 0.6 % and
  // 13.6 % lie apart.
  y.Cover(static_cast<double>(whole.Types));
  const double margin = std::max(0.15 * (y.Max - y.Min), 0.01 * y.Max);
  y.Min = std::max(0.0, y.Min - margin);
  y.Max += margin;
  x.Cover(0.0);
  x.Cover(static_cast<double>(whole.Tokens) / 2.0);
  x.Max *= 1.1;
  wholeLine->append(x.Min, static_cast<double>(whole.Types));
  wholeLine->append(x.Max, static_cast<double>(whole.Types));
  chart->addSeries(wholeLine);
  chart->addSeries(model);
  chart->addSeries(fittedPredicted);
  // Short legend entries, which stand side by side in a narrow window; the title only where the
  // view is tall enough that the plot keeps room for its labels beside it.
  for (const auto& [series, label] :
       {std::pair<QAbstractSeries*, QString>{wholeLine, QStringLiteral("whole corpus")},
        std::pair<QAbstractSeries*, QString>{model, QStringLiteral("model")},
        std::pair<QAbstractSeries*, QString>{fittedPredicted,
                                             QStringLiteral("fitted to the prefix")}}) {
    for (QLegendMarker* entry : chart->legend()->markers(series)) entry->setLabel(label);
  }
  const QString title = QStringLiteral("The whole corpus's types, predicted from each prefix");
  view->setToolTip(title);
  chart->setTitle(title);
  QCategoryAxis* countAxis = ShortAxis(y, {false, false, 1.0, TUnits::Whole}, CountRoom(view));
  QCategoryAxis* sizeAxis = ShortAxis(x, {false, true, 1.0, TUnits::Whole},
                                      SizeRoom(view, WidestLabel(countAxis, view->font())));
  sizeAxis->setTitleText(QStringLiteral("prefix in tokens"));
  countAxis->setTitleText(QStringLiteral("types"));
  AttachAxes(chart, sizeAxis, countAxis);
}

}  // namespace quorsel::chart
