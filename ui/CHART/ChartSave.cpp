/*
 * Picks an image or table format for a path and writes a chart view or its table in it.
 * SaveFilters and SaveTargetOf share one table, so a filter string offered by the first is
 * recognised by the second, whose path and format suit SaveView. SaveView reports failure through
 * its result and `error`, which stays untouched on success.
 */
#include "ui/CHART/ChartSave.h"

#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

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
constexpr TFormat kFormats[] = {{TExport::Png, "PNG image (*.png)", ".png"},
                                {TExport::Svg, "SVG image (*.svg)", ".svg"},
                                {TExport::Csv, "CSV table (*.csv)", ".csv"}};

}  // namespace

QStringList SaveFilters() {
  QStringList filters;
  for (const TFormat& format : kFormats) filters.append(QString::fromLatin1(format.Filter));
  return filters;
}

// A known filter wins over the path's own ending: plot.svg with the PNG filter becomes
// plot.svg.png. With any other filter the path stays as it is and its ending decides.
TSaveTarget SaveTargetOf(const QString& path, const QString& filter) {
  for (const TFormat& format : kFormats) {
    if (filter != QLatin1String(format.Filter)) continue;
    const QString ending = QString::fromLatin1(format.Ending);
    return {path.endsWith(ending, Qt::CaseInsensitive) ? path : path + ending, format.Format};
  }
  return {path, ExportOf(path)};
}

bool SaveView(QChartView* view, const QString& path, TExport format, const QString& title,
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
        generator.setViewBox(QRect(QPoint(0, 0), view->size()));
        generator.setTitle(title);
        QPainter painter;
        written = painter.begin(&generator);
        if (written) {
          view->render(&painter);
          // The generator completes the SVG when painting ends, so this must come before the
          // commit.
          written = painter.end();
        }
        break;
      }
      case TExport::Csv:
        written = file.write(table.data(), static_cast<qint64>(table.size())) ==
                  static_cast<qint64>(table.size());
        break;
    }
    // A failed write skips the commit, which leaves an existing target as it was.
    written = written && file.commit();
  }
  if (!written) {
    // The text is read first because cancelWriting sets an error of its own.
    error = file.errorString();
    file.cancelWriting();
  }
  return written;
}

}  // namespace quorsel::chart
