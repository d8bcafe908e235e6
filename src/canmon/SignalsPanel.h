#pragma once
// The CAN page's "Signals" view: the newest frame of every identifier that a signal database
// knows, by message and signal name in the order of the message names, and the signal databases in use: the FMS database built in
// and the DBC files the user loaded, which are remembered in their own file beside the settings
// file.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canmon/NewestFrames.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tv {

struct MessageText;
struct ProgramContext;
class SignalDatabase;

class SignalsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SignalsPanel(ProgramContext& context, QWidget* parent = nullptr);
    ~SignalsPanel() override;

    QTreeWidget* SignalsView;
    QPushButton* LoadDbc;        // "Load DBC..."
    QPushButton* ForgetDbc;      // "Forget DBC files"
    QLabel* SignalDatabaseNotes;  // the databases in use, and the remembered files that failed

    // Per frame: only keeps it.
    void Keep(const CanFrame& frame) { frames_.Keep(frame); }
    // The view shows the newest frames; only what changed is decoded.
    void Refresh();
    // Forgets the frames seen.
    void Clear();

    void LoadDbcClick();
    void ForgetDbcClick();

    // The loaded files in the order they apply (a later one overrides), as remembered.
    std::vector<std::string> LoadedFiles() const;
    const SignalDatabase& Database() const;
    QString ListFilePath() const;

private:
    struct Data;
    void ReadRemembered();
    // The database again from the built-in one and the loaded files; the view follows.
    void Rebuild();
    void ShowNotes();
    // Writes the list file; the system's reason when it cannot be written.
    QString WriteList() const;
    // True when the row is new or its title changed: the order may have to change.
    bool ShowRow(std::uint32_t key, const MessageText& text);
    void SortRows();
    void RemoveRow(std::uint32_t key);

    ProgramContext& context_;
    NewestFrames frames_;
    std::unique_ptr<Data> data_;
};

}  // namespace tv
