#include "config/SettingsPage.h"

namespace tv {

SettingsPage::SettingsPage(ProgramContext& context, QWidget* parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("TabSheet_settings"));
}

}  // namespace tv
