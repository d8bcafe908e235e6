#pragma once
// The FMS coverage report in a window of its own: a row for every FMS message, its signals' newest
// values beneath it, refreshed while frames come, and saved as text or CSV.
#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tv {

class FmsCoverage;

class CoverageDialog : public QDialog {
    Q_OBJECT
public:
    // `heading` names what was recorded and when, for the saved report; `folder` is where the save
    // dialog starts.
    CoverageDialog(const FmsCoverage& coverage, std::function<std::string()> heading,
                   std::function<QString()> folder, QWidget* parent);

    QLabel* Summary;
    QTreeWidget* Table;  // one item per message, one child per signal
    QPushButton* SaveButton;   // "Save..."
    QPushButton* CloseButton;  // "Close"

    // How often the table follows the frames while the window is up.
    static constexpr int RefreshMs = 500;

    // Shows what the coverage holds now, if it changed since the last time.
    void Refresh();
    void SaveClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildRows();

    const FmsCoverage& coverage_;
    std::function<std::string()> heading_;
    std::function<QString()> folder_;
    QTimer refresh_;
    std::uint64_t shownChanges_ = ~std::uint64_t{0};
};

}  // namespace tv
