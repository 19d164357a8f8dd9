/*
 * Turns a chart view into a file: an image of the widget or a CSV table of its series' points. One
 * table of formats ties each filter text to its ending and export kind, so SaveFilters and
 * SaveTargetOf agree, and the resulting path and format are what SaveView takes. SeriesTable
 * builds its text separately, and SaveView writes that text only for CSV. All three formats go
 * through the same temporary file, and a single success flag decides between commit and an error
 * text.
 */
#include "ui/CHART/ChartSave.h"

#include <QAreaSeries>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QXYSeries>

#include <map>
#include <utility>
#include <vector>

#include "command/Csv.h"
#include "command/Tables.h"

namespace quorsel::chart {

TExport ExportOf(const QString& path) {
  if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) return TExport::Svg;
  if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) return TExport::Csv;
  return TExport::Png;
}

namespace {

struct TFormat {
  TExport Format;
  const char* Filter;
  const char* Ending;
};
// The order here is the order of SaveFilters. Each ending carries its dot because SaveTargetOf
// appends it as it stands.
constexpr TFormat kFormats[] = {{TExport::Png, "PNG image (*.png)", ".png"},
                                {TExport::Svg, "SVG image (*.svg)", ".svg"},
                                {TExport::Csv, "CSV table (*.csv)", ".csv"}};

}  // namespace

QStringList SaveFilters() {
  QStringList filters;
  for (const TFormat& format : kFormats) filters.append(QString::fromLatin1(format.Filter));
  return filters;
}

TSaveTarget SaveTargetOf(const QString& path, const QString& filter) {
  for (const TFormat& format : kFormats) {
    // The filter is matched by its whole text, so it must come back exactly as SaveFilters gave
    // it.
    if (filter != QLatin1String(format.Filter)) continue;
    const QString ending = QString::fromLatin1(format.Ending);
    // Only the chosen format's own ending counts: with the PNG filter "chart.PNG" stays, while
    // "chart.svg" becomes "chart.svg.png".
    return {path.endsWith(ending, Qt::CaseInsensitive) ? path : path + ending, format.Format};
  }
  return {path, ExportOf(path)};
}

std::string SeriesTable(const QChart* chart) {
  // Each column's points; a band's two edges are columns of their own.
  std::vector<std::pair<std::string, QList<QPointF>>> columns;
  for (QAbstractSeries* series : chart->series()) {
    const std::string name = series->name().toStdString();
    // An area series is not a QXYSeries but holds two of them, so it needs a case of its own; a
    // series of neither kind adds no column.
    if (auto* area = qobject_cast<QAreaSeries*>(series)) {
      if (area->upperSeries()) columns.emplace_back(name + " high", area->upperSeries()->points());
      if (area->lowerSeries()) columns.emplace_back(name + " low", area->lowerSeries()->points());
    } else if (auto* points = qobject_cast<QXYSeries*>(series)) {
      columns.emplace_back(name, points->points());
    }
  }
  // A line for each size and each repetition of it within a series.
  std::map<std::pair<double, int>, std::vector<std::string>> lines;
  for (std::size_t column = 0; column < columns.size(); ++column) {
    std::map<double, int> seen;
    for (const QPointF& point : columns[column].second) {
      // The count of earlier points at this size restarts for each column, so different series
      // share a line. Points (100, 5) and (100, 7) of one series get the keys {100, 0} and {100,
      // 1}, hence two lines; the map's order sorts them by size.
      std::vector<std::string>& line = lines[{point.x(), seen[point.x()]++}];
      line.resize(columns.size() + 1);
      // Slot 0 is kept for the size, so column 0 goes to slot 1.
      line[column + 1] = ShortestText(point.y());
    }
  }
  std::vector<std::string> header = {"tokens"};
  for (const auto& column : columns) header.push_back(column.first);
  std::string table = CsvLine(header, ',');
  for (auto& [key, line] : lines) {
    line.resize(columns.size() + 1);
    line[0] = ShortestText(key.first);
    table += CsvLine(line, ',');
  }
  return table;
}

bool SaveView(QWidget* view, const QString& path, TExport format, const QString& title,
              const std::string& table, QString& error) {
  // QSaveFile writes a temporary file beside the target and renames it only on commit.
  QSaveFile file(path);
  bool written = file.open(QIODevice::WriteOnly);
  if (written) {
    switch (format) {
      case TExport::Png:
        written = view->grab().toImage().save(&file, "PNG");
        break;
      case TExport::Svg: {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(view->size());
        // A view box of the widget's own size maps one widget unit to one SVG unit.
        generator.setViewBox(QRect(QPoint(0, 0), view->size()));
        generator.setTitle(title);
        QPainter painter;
        written = painter.begin(&generator);
        if (written) {
          view->render(&painter);
          // Painting has to end before the commit below, since the generator completes the
          // document only then.
          written = painter.end();
        }
        break;
      }
      case TExport::Csv:
        // A short write counts as a failure, as does the -1 of an error.
        written = file.write(table.data(), static_cast<qint64>(table.size())) ==
                  static_cast<qint64>(table.size());
        break;
    }
    // The commit runs only after a complete write, and its own failure counts too.
    written = written && file.commit();
  }
  // On success `error` keeps what the caller had in it.
  if (!written) {
    error = file.errorString();
    // The file is made beside the target first: where that fails, the system's reason ("No such
    // file or directory" in a folder that takes no new files) names the temporary file, so the
    // folder is named instead.
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir()) {
      error = QStringLiteral("The folder %1 does not exist.")
                  .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    } else if (!file.isOpen()) {
      error = QStringLiteral("No file can be created in the folder %1 (%2).")
                  .arg(QDir::toNativeSeparators(folder.absoluteFilePath()), file.errorString());
    }
    file.cancelWriting();
  }
  return written;
}

}  // namespace quorsel::chart
