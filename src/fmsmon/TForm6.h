#pragma once
// "T3 Thresholds": the device's 22 T3 threshold values.
#include <QWidget>

namespace tv {

class TForm6 : public QWidget {
    Q_OBJECT
public:
    TForm6();
};

}  // namespace tv
