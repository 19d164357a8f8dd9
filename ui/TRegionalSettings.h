// The user's regional settings as the core's number format, read again when they change. Qt Core
// and the core's number format.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "numbers/NumberText.h"

namespace quorsel::ui {

// The decimal separator of the user's regional settings: read at start-up and again whenever
// the system announces a change of them.
class TRegionalSettings : public QObject {
  Q_OBJECT

 public:
  // `decimalPoint` reads the decimal symbol of the user's settings; by default the system
  // locale's.
  explicit TRegionalSettings(std::function<QString()> decimalPoint = SystemDecimalPoint,
                             QObject* parent = nullptr);
  static QString SystemDecimalPoint();
  TNumberFormat Format() const { return format_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Read();
  std::function<QString()> decimalPoint_;
  TNumberFormat format_;
};

}  // namespace quorsel::ui
