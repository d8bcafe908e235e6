#include "update/TForm7.h"

namespace tv {

TForm7::TForm7() : QWidget(nullptr, Qt::Dialog)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Firmware Download"));
}

}  // namespace tv
