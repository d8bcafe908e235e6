#pragma once
// Fixture of the program tests: a fresh current folder, scripted message boxes, and the whole
// program created in-process as main() creates it.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <ostream>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/Startup.h"
#include "app/TForm1.h"
#include "support/ScriptedMessages.h"

// gtest prints Qt's texts readably.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tv::test {

// Processes events until `done` holds or the guard runs out (the guard only catches hangs).
bool WaitUntil(const std::function<bool()>& done, int guardMs = 20000);

// The one object below `root` with this objectName and type; fails the test when there are none or
// several.
template <typename T>
T* Find(QObject* root, const QString& name)
{
    const QList<T*> found = root->findChildren<T*>(name);
    EXPECT_EQ(found.size(), 1) << "objects named " << name.toStdString();
    return found.isEmpty() ? nullptr : found.front();
}

// The top-level window with this objectName, or null.
QWidget* TopLevel(const QString& name);

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the forms with these options (the defaults when none are given).
    void Start(const StartupOptions& options = DefaultStartupOptions());
    // Starts with these ports listed and none of the system's.
    void StartWithPorts(const QStringList& ports);
    // Opens the main window's port on `path` at the port's rate and starts the receive pump, as a
    // connect does.
    void OpenPort(const QString& path);

    QString FolderPath() const { return folder_.path(); }
    // Clicks a page's tab as the user does (the page-change rules run).
    void ClickTab(int index);

    ScriptedMessages messages;
    std::unique_ptr<TForm1> form1;

private:
    QTemporaryDir folder_;
    QString previous_;
};

}  // namespace tv::test
