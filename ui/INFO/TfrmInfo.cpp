#include "ui/INFO/TfrmInfo.h"

TfrmInfo* frmInfo = nullptr;

// A tool window of its owner: kept in front of it, without a taskbar entry of its own.
TfrmInfo::TfrmInfo(QWidget* parent) : QWidget(parent, Qt::Tool) { setupUi(this); }

void TfrmInfo::Button2Click() {
  // The memo's own visibility, whether or not the window is on screen.
  Doc->setVisible(Doc->isHidden());
  Button2->setText(Doc->isHidden() ? QStringLiteral("Documentation")
                                   : QStringLiteral("Terms Of Use"));
}

// The window that owns the button, whichever instance it is.
void TfrmInfo::BtnCloseClick() { hide(); }
