#include "canmon/TForm5.h"

namespace tv {

TForm5::TForm5() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("Form5"));
    setFixedSize(575, 169);
    setWindowOpacity(230.0 / 255.0);
}

}  // namespace tv
