#include "link/TForm2.h"

#include <QCloseEvent>

#include "app/ProgramContext.h"
#include "app/Windows.h"

namespace tv {

TForm2::TForm2(ProgramContext& context) : QWidget(nullptr, Qt::Dialog), context_(context)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Serial port settings"));
    setFixedSize(388, 238);
}

void TForm2::ShowDialog()
{
    if (context_.mainWindow)
        context_.mainWindow->setEnabled(false);
    StackAbove(this, context_.mainWindow);
    CentreOn(this, context_.mainWindow);
    show();
    raise();
    activateWindow();
}

void TForm2::FormClose()
{
    hide();
    if (context_.mainWindow)
        context_.mainWindow->setEnabled(true);
}

void TForm2::closeEvent(QCloseEvent* event)
{
    event->ignore();
    FormClose();
}

}  // namespace tv
