#include "fmsmon/TForm6.h"

namespace tv {

TForm6::TForm6() : QWidget(nullptr, Qt::Dialog)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("T3 Thresholds"));
}

}  // namespace tv
