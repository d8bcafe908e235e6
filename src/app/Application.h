#pragma once
#include <QApplication>

namespace tv {

// The application object: an exception that escapes an event handler is shown in an error box and
// the program keeps running.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tv
