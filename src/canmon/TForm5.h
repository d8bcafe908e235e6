#pragma once
// The CAN-state popup: what the device found on the bus after a LOG-mode connect.
#include <QWidget>

namespace tv {

class TForm5 : public QWidget {
    Q_OBJECT
public:
    TForm5();
};

}  // namespace tv
