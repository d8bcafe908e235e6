#pragma once
// The "Update" page.
#include <QWidget>

class QPlainTextEdit;
class QProgressBar;

namespace tv {

struct ProgramContext;

inline constexpr const char* UpdateLogFirstLine = "STARILE DE UPDATE !!!";

class UpdatePage : public QWidget {
    Q_OBJECT
public:
    explicit UpdatePage(ProgramContext& context, QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QProgressBar* progress_download;

private:
    ProgramContext& context_;
};

}  // namespace tv
