#pragma once
class QProgressDialog;
class QString;
class QWidget;

namespace tv {

// Places `window` centred on `owner` (on the screen when owner is null).
void CentreOn(QWidget* window, const QWidget* owner);
// Keeps a secondary window above its owner without making it a child widget: a child would be
// disabled with the main window, and the popups must work while the main window is disabled.
void StackAbove(QWidget* window, QWidget* owner);

// Disabling nests: the overlay, a dialog and a popup each hold a window disabled, and the window
// takes input again only when the last hold is released.
void HoldDisabled(QWidget* window);
void ReleaseDisabled(QWidget* window);

// A progress bar with Cancel over `owner` for long work: it holds the owner while it is up and
// stays up at 100 % until the work takes it down.
QProgressDialog* NewProgressDialog(QWidget* owner, const QString& objectName, const QString& title,
                                   int minimumWidth);

}  // namespace tv
