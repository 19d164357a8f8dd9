// The chart's axes as numbers and texts: round steps, the short form of a number, linear and
// logarithmic scales and which of their labels fit the room an axis has. No widgets: the room
// comes with a function that measures a text, so that the choice can be tested without a window.
// Qt Core (QString, QLocale) and the standard library.
#pragma once

#include <QString>

#include <functional>
#include <limits>
#include <vector>

namespace quorsel::chart {

struct TRange {
  double Min = std::numeric_limits<double>::infinity();
  double Max = -std::numeric_limits<double>::infinity();
  void Cover(double value);
  // Something covered.
  bool Holds() const { return Min <= Max; }
};

// Where a value stands on an axis: itself on a linear one; on a logarithmic one its base-10
// logarithm less `origin`, the logarithm that stands at 0 (Qt's logarithmic axis prints whole
// numbers only, so the series hold the logarithms; bars grow from 0).
double Place(double value, bool log, double origin = 0.0);
// The value that stands at `place`: the inverse of Place.
double ValueAt(double place, bool log, double origin = 0.0);

// 1, 2 or 5 times a power of ten, near `rough`.
double RoundStep(double rough);
// The round step after `step`: 1, 2, 5, 10, 20, …
double NextRoundStep(double step);

// The axes' short form of a number: k, M, G or T for a thousand, a million, a billion and a
// trillion, with as many decimals (in the default locale's decimal separator) as tell labels
// `step` apart: 0, 500k, 1.5M, 10.2M, 1G, and 100.0002T between labels 200 million apart.
QString ShortNumber(double value, double step);

// The room an axis gives its labels: its length in pixels, and what one label needs along it.
// Qt Charts draws a label as a text item with a margin of 4 pixels on every side, and cuts it to
// the room between its neighbours: a horizontal label needs its width, the margins and a gap, a
// vertical one a line and the margins.
struct TAxisRoom {
  double Pixels = 0.0;
  bool Horizontal = true;
  // The width of a text in the labels' font, and the height of its line.
  std::function<double(const QString&)> Width;
  double LineHeight = 0.0;

  double Need(const QString& text) const;
};

struct TTick {
  double Value;
  QString Text;
};

// An axis's extent and its labelled values.
struct TScale {
  TRange Range;
  std::vector<TTick> Ticks;
};

// What an axis counts: any number, or whole things (tokens, types), whose labels are whole.
enum class TUnits { Any, Whole };

// How an axis runs over its values.
struct TAxisKind {
  bool Log = false;
  // A linear axis is widened to round numbers unless it is exact; an exact one has its labels at
  // round numbers inside the range.
  bool Exact = false;
  // A logarithmic axis is widened by this factor at both ends.
  double Widen = 1.0;
  TUnits Units = TUnits::Any;
};

// Labels at whole multiples of `step`, over a range widened to them unless `exact`.
TScale LinearScale(TRange range, double step, bool exact);

// Whether every label of `scale` has its room beside its neighbours, and each reads differently
// (a category axis shows a repeated label once).
bool Fits(const TScale& scale, bool log, const TAxisRoom& room);

// The scale of an axis over `range` whose labels are ShortNumber at round values, as many as fit
// `room`; always two labels or more. A range of one value gets an axis a tenth of it wide on
// either side (a step of 1 for whole units), so that the point stands between round labels.
TScale AxisScale(TRange range, const TAxisKind& kind, const TAxisRoom& room);

}  // namespace quorsel::chart
