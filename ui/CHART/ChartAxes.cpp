#include "ui/CHART/ChartAxes.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorsel::chart {

void TRange::Cover(double value) {
  Min = std::min(Min, value);
  Max = std::max(Max, value);
}

double Place(double value, bool log, double origin) {
  return log ? std::log10(value) - origin : value;
}

double ValueAt(double place, bool log, double origin) {
  return log ? std::pow(10.0, place + origin) : place;
}

double RoundStep(double rough) {
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  return rough / power >= 5.0 ? 5.0 * power : rough / power >= 2.0 ? 2.0 * power : power;
}

double NextRoundStep(double step) {
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double factor = step / power;
  return (factor < 1.5 ? 2.0 : factor < 3.5 ? 5.0 : 10.0) * power;
}

QString ShortNumber(double value, double step) {
  struct TUnit {
    double Size;
    const char* Symbol;
  };
  static constexpr TUnit kUnits[] = {{1e12, "T"}, {1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1.0, ""}};
  TUnit unit = kUnits[4];
  for (const TUnit& one : kUnits) {
    if (std::abs(value) >= one.Size * (1.0 - 1e-9)) {
      unit = one;
      break;
    }
  }
  // A double carries 15 significant digits: more decimals than that tell nothing apart.
  int decimals = 0;
  while (decimals < 15 && step / unit.Size * std::pow(10.0, decimals) < 1.0 - 1e-9) ++decimals;
  const QLocale locale;
  QString text = locale.toString(value / unit.Size, 'f', decimals);
  if (decimals > 0) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(locale.decimalPoint())) text.chop(locale.decimalPoint().size());
  }
  return text + QLatin1String(unit.Symbol);
}

double TAxisRoom::Need(const QString& text) const {
  return Horizontal ? Width(text) + 8.0 + Width(QStringLiteral("M")) : LineHeight + 8.0;
}

TScale LinearScale(TRange range, double step, bool exact) {
  if (!exact) {
    range.Min = std::floor(range.Min / step) * step;
    range.Max = std::ceil(range.Max / step) * step;
  }
  TScale scale{range, {}};
  const double last = range.Max + std::abs(range.Max) * 1e-12;
  for (double i = std::ceil(range.Min / step); i * step <= last; ++i) {
    scale.Ticks.push_back({i * step, ShortNumber(i * step, step)});
  }
  return scale;
}

bool Fits(const TScale& scale, bool log, const TAxisRoom& room) {
  const double perUnit = room.Pixels / (Place(scale.Range.Max, log) - Place(scale.Range.Min, log));
  for (std::size_t i = 0; i + 1 < scale.Ticks.size(); ++i) {
    const TTick& one = scale.Ticks[i];
    const TTick& next = scale.Ticks[i + 1];
    if (one.Text == next.Text) return false;
    const double need = (room.Need(one.Text) + room.Need(next.Text)) / 2.0;
    if ((Place(next.Value, log) - Place(one.Value, log)) * perUnit < need) return false;
  }
  return true;
}

namespace {

// The linear scale with the finest round step whose labels fit; with at least two labels even
// where two do not fit. Whole units have steps of 1 or more.
TScale FittingLinearScale(TRange range, bool log, bool exact, TUnits units, const TAxisRoom& room) {
  const double span = range.Max - range.Min;
  const double most = std::max(2.0, std::floor(room.Pixels / room.Need(QStringLiteral("0"))));
  double first = RoundStep(span / most);
  if (units == TUnits::Whole) first = std::max(first, 1.0);
  TScale best;
  for (double step = first;; step = NextRoundStep(step)) {
    TScale scale = LinearScale(range, step, exact);
    if (scale.Ticks.size() < 2) break;
    best = std::move(scale);
    // A range widened to the step keeps two labels however large the step grows.
    if (best.Ticks.size() == 2 || Fits(best, log, room)) break;
  }
  if (best.Ticks.empty()) {
    // Not two round values inside an exact range: its two ends.
    const double step = span;
    best = {range,
            {{range.Min, ShortNumber(range.Min, step)}, {range.Max, ShortNumber(range.Max, step)}}};
  }
  return best;
}

// A logarithmic scale over `range` widened by `widen` at both ends: powers of ten when three of
// them fall inside (every second, third … when they do not fit); else 1, 2 and 5 times them
// when three of those do and fit; else round numbers as on a linear axis. Always two labels or
// more.
TScale LogScale(TRange range, double widen, TUnits units, const TAxisRoom& room) {
  range.Min /= widen;
  range.Max *= widen;
  std::vector<double> powers, roundOnes;
  for (double power = std::floor(std::log10(range.Min)); power <= std::log10(range.Max); ++power) {
    for (double factor : {1.0, 2.0, 5.0}) {
      const double value = factor * std::pow(10.0, power);
      if (value < range.Min || value > range.Max) continue;
      if (units == TUnits::Whole && value < 1.0) continue;
      roundOnes.push_back(value);
      if (factor == 1.0) powers.push_back(value);
    }
  }
  const auto scaleOf = [range](const std::vector<double>& values, std::size_t every) {
    TScale scale{range, {}};
    for (std::size_t i = 0; i < values.size(); i += every) {
      scale.Ticks.push_back({values[i], ShortNumber(values[i], values[i])});
    }
    return scale;
  };
  if (powers.size() >= 3) {
    for (std::size_t every = 1;; ++every) {
      TScale scale = scaleOf(powers, every);
      if (Fits(scale, true, room) || (powers.size() - 1) / (every + 1) < 1) return scale;
    }
  }
  if (roundOnes.size() >= 3) {
    TScale scale = scaleOf(roundOnes, 1);
    if (Fits(scale, true, room)) return scale;
  }
  return FittingLinearScale(range, true, true, units, room);
}

}  // namespace

TScale AxisScale(TRange range, const TAxisKind& kind, const TAxisRoom& room) {
  if (!(range.Max > range.Min)) {
    double step = RoundStep(std::max(std::abs(range.Min), 1.0) / 10.0);
    if (kind.Units == TUnits::Whole) step = std::max(step, 1.0);
    range = {range.Min - step, range.Min + step};
  }
  return kind.Log ? LogScale(range, kind.Widen, kind.Units, room)
                  : FittingLinearScale(range, false, kind.Exact, kind.Units, room);
}

}  // namespace quorsel::chart
