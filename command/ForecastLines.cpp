/*
 * Writes a calculation's answer and its optional fitted forecast, either as lines of words or as a
 * header with one CSV row. Both forms take the same optional figures and differ in how they show a
 * missing one.
 */
#include "command/ForecastLines.h"

#include <vector>

#include "command/Csv.h"
#include "command/Messages.h"
#include "command/Tables.h"

namespace quorsel {

namespace {

std::string FigureOrEmpty(const std::optional<double>& figure, const TNumberFormat& format) {
  return figure ? FormatGeneral(*figure, format) : std::string();
}

}  // namespace

std::string ForecastLines(const std::string& result, const std::optional<TFittedForecast>& forecast,
                          const TNumberFormat& format) {
  std::string lines = result + "\n";
  if (!forecast) return lines;
  lines += "fitted (growth exponent " + FormatGeneral(forecast->Exponent, format) + "): ";
  // The value and the range are tested separately, so "no answer" here can still be followed by a
  // range.
  lines += forecast->Value ? FormatGeneral(*forecast->Value, format) : "no answer";
  lines += "\nrange: ";
  if (forecast->Low && forecast->High) {
    lines +=
        FormatGeneral(*forecast->Low, format) + " to " + FormatGeneral(*forecast->High, format);
  } else if (forecast->Low && forecast->NoUpperEnd) {
    // A low end alone is not enough: without NoUpperEnd the range reads "none", while ForecastCsv
    // still writes that low end in its field.
    lines += FormatGeneral(*forecast->Low, format) + " or more, no upper end";
  } else {
    lines += "none";
  }
  return lines + "\n";
}

std::string ForecastCsv(const std::string& result, const std::optional<TFittedForecast>& forecast,
                        const std::string& noFit, const TNumberFormat& format) {
  std::vector<std::string> fields = {result};
  if (forecast) {
    fields.push_back(ShortestText(forecast->Exponent));
    fields.push_back(FigureOrEmpty(forecast->Value, format));
    fields.push_back(FigureOrEmpty(forecast->Low, format));
    fields.push_back(FigureOrEmpty(forecast->High, format));
    fields.push_back(forecast->NoUpperEnd ? NoUpperEndText() : "");
  } else {
    // Five fields follow the answer in both branches, matching the header's six columns.
    fields.insert(fields.end(), {"", "", "", "", noFit});
  }
  return "result,fitted-exponent,fitted,range-low,range-high,messages\n" + CsvLine(fields, ',');
}

}  // namespace quorsel
