// The Info window: the terms of use and a short user's guide, one on view at a time, defined in
// TfrmInfo.ui. It is created hidden at start-up and is only ever hidden again, never closed.
// Qt Widgets and the windows' platform services.
#pragma once

#include <QWidget>

#include "ui_TfrmInfo.h"

class TfrmInfo : public QWidget, public Ui::TfrmInfo {
  Q_OBJECT

 public:
  explicit TfrmInfo(QWidget* parent = nullptr);

 public slots:
  void Button2Click();
  void BtnCloseClick();
};

extern TfrmInfo* frmInfo;
