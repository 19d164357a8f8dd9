#include "ui/INFO/TfrmInfo.h"

TfrmInfo* frmInfo = nullptr;

TfrmInfo::TfrmInfo(QWidget* parent) : QWidget(parent, Qt::Window) { setupUi(this); }

void TfrmInfo::Button2Click() {
  // The memo's own visibility, whether or not the window is on screen.
  Doc->setVisible(Doc->isHidden());
  Button2->setText(Doc->isHidden() ? QStringLiteral("Documentation")
                                   : QStringLiteral("Terms Of Use"));
}

void TfrmInfo::BtnCloseClick() {
  if (frmInfo) frmInfo->hide();
}
