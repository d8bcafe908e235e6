#pragma once
// The "Settings" page: the device's configuration.
#include <QWidget>

namespace tv {

struct ProgramContext;

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(ProgramContext& context, QWidget* parent = nullptr);

private:
    ProgramContext& context_;
};

}  // namespace tv
