#include "ui/CHART/CheckTab.h"

#include <QHeaderView>
#include <QLineSeries>
#include <QLocale>
#include <QScatterSeries>
#include <QTableWidgetItem>

#include "ui/CHART/ChartParts.h"

namespace quorsel::chart {

void BuildCheck(QChartView* view, QTableWidget* table, const TObservedCorpus* observed) {
  QChart* chart = NewChart(view);
  table->clear();
  table->setRowCount(0);
  if (!observed || observed->Check.empty()) {
    table->setColumnCount(1);
    table->setHorizontalHeaderLabels({QString()});
    table->horizontalHeader()->setStretchLastSection(true);
    table->setRowCount(1);
    table->setItem(
        0, 0,
        new QTableWidgetItem(observed ? QStringLiteral("The corpus is too small to check: its "
                                                       "first tenth has no tokens.")
                                      : QStringLiteral("Count a corpus (Count… in the main "
                                                       "window) to check the model on it.")));
    return;
  }
  const quorsel::TCorpusFigures& whole = observed->Whole;
  const auto number = [](std::uint64_t value) { return Number(static_cast<double>(value), 0); };
  const QStringList headers = {
      QStringLiteral("prefix"),
      QStringLiteral("tokens"),
      QStringLiteral("types"),
      QStringLiteral("hapax"),
      QStringLiteral("predicted types\n(counted %1)").arg(number(whole.Types)),
      QStringLiteral("error"),
      QStringLiteral("predicted hapax\n(counted %1)").arg(number(whole.Hapax)),
      QStringLiteral("error"),
      QStringLiteral("predicted tokens for\n%1 types (counted %2)")
          .arg(number(whole.Types), number(whole.Tokens)),
      QStringLiteral("error"),
      QStringLiteral("fitted\nexponent"),
      QStringLiteral("fitted\ntypes"),
      QStringLiteral("error"),
      QStringLiteral("fitted\nhapax"),
      QStringLiteral("error"),
      QStringLiteral("fitted\ntokens"),
      QStringLiteral("error"),
      QStringLiteral("messages")};
  table->horizontalHeader()->setStretchLastSection(false);
  table->setColumnCount(static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  const auto percent = [](const quorsel::TBacktestAnswer& answer) {
    return answer.ErrorPercent
               ? QStringLiteral("%1 %").arg(QLocale().toString(*answer.ErrorPercent, 'f', 1))
               : QString();
  };
  table->setRowCount(static_cast<int>(observed->Check.size()));
  auto* predicted = new QScatterSeries;
  predicted->setName(QStringLiteral("the model's"));
  predicted->setMarkerSize(9.0);
  predicted->setColor(QColor(0xbf, 0x59, 0x3e));
  auto* fittedPredicted = new QScatterSeries;
  fittedPredicted->setName(QStringLiteral("fitted to the prefix's growth"));
  fittedPredicted->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  fittedPredicted->setMarkerSize(9.0);
  fittedPredicted->setColor(QColor(0x10, 0x60, 0x90));
  auto* counted = new QLineSeries;
  counted->setName(QStringLiteral("counted in the whole corpus"));
  counted->setColor(QColor(0x20, 0x9f, 0xdf));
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
        QString::fromStdString(check.Types.Predicted),
        percent(check.Types),
        QString::fromStdString(check.Hapax.Predicted),
        percent(check.Hapax),
        QString::fromStdString(check.Tokens.Predicted),
        percent(check.Tokens),
        check.FittedExponent ? QLocale().toString(*check.FittedExponent, 'g', 6) : QString(),
        QString::fromStdString(check.FittedTypes.Predicted),
        percent(check.FittedTypes),
        QString::fromStdString(check.FittedHapax.Predicted),
        percent(check.FittedHapax),
        QString::fromStdString(check.FittedTokens.Predicted),
        percent(check.FittedTokens),
        messages};
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      if (column < cells.size() - 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(row, column, item);
    }
    for (const auto& [answer, series] :
         {std::pair{&check.Types, predicted}, std::pair{&check.FittedTypes, fittedPredicted}}) {
      if (!answer->Value) continue;
      const double tokens = static_cast<double>(check.Prefix.Tokens);
      series->append(tokens, *answer->Value);
      x.Cover(tokens);
      y.Cover(*answer->Value);
    }
  }
  table->resizeColumnsToContents();
  table->resizeRowsToContents();
  if (predicted->count() == 0 && fittedPredicted->count() == 0) {
    delete predicted;
    delete fittedPredicted;
    delete counted;
    return;
  }
  y.Cover(static_cast<double>(whole.Types));
  y.Cover(0.0);
  y.Max *= 1.1;
  x.Cover(0.0);
  x.Cover(static_cast<double>(whole.Tokens) / 2.0);
  x.Max *= 1.1;
  counted->append(x.Min, static_cast<double>(whole.Types));
  counted->append(x.Max, static_cast<double>(whole.Types));
  chart->addSeries(counted);
  chart->addSeries(predicted);
  chart->addSeries(fittedPredicted);
  chart->setTitle(QStringLiteral("The whole corpus's types, predicted from each prefix"));
  QCategoryAxis* countAxis = ShortAxis(y, {false, false, 1.0}, CountRoom(view));
  QCategoryAxis* sizeAxis =
      ShortAxis(x, {false, true, 1.0}, SizeRoom(view, WidestLabel(countAxis, view->font())));
  sizeAxis->setTitleText(QStringLiteral("prefix in tokens"));
  countAxis->setTitleText(QStringLiteral("types"));
  AttachAxes(chart, sizeAxis, countAxis);
}

}  // namespace quorsel::chart
