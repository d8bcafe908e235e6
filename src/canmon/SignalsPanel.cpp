/*
 * Shows the latest decoded CAN messages as a tree, with a top-level row per frame key and a child
 * per signal, and manages the signal database files used for decoding. The constructor reads the
 * built-in database and the remembered files; Rebuild then makes one database of them and has
 * every frame described again. Refresh handles only the frames marked as changed in `frames_`, and
 * ShowRow writes only the texts that differ from those last shown. Loading or forgetting files
 * changes the `loaded` list, from which both the database and the saved list of paths are made.
 */
#include "canmon/CanSignals.h"
#include "canmon/Dbc.h"
#include "canmon/DbcFile.h"
#include "canmon/PageButton.h"
#include "canmon/PlainTextDelegate.h"
#include "canmon/SignalDatabase.h"
#include "canmon/SignalsPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/FileDialogs.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/SettingsFile.h"

namespace tv {

namespace {

QString Text(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString NativePath(const std::string& path)
{
    return QDir::toNativeSeparators(Text(path));
}

}  // namespace

// `builtIn` and `loaded` are the sources and `database` is derived from them, so a change to
// either source takes effect only through Rebuild. `scratch` and `text` are working storage that
// Refresh reuses from frame to frame.
struct SignalsPanel::Data {
    // A remembered file that cannot be read keeps its entry, so its path stays in the saved list
    // and its problem can be shown.
    struct Loaded {
        std::string path;
        std::vector<MessageDefinition> messages;  // empty when the file could not be read
        std::string problem;                      // why not, for the notes
    };
    // The tree owns the item while it is in there. `shown` is the text last written to it, which
    // ShowRow compares with the new one.
    struct Row {
        QTreeWidgetItem* item = nullptr;
        MessageText shown;
    };
    std::vector<MessageDefinition> builtIn;
    std::vector<Data::Loaded> loaded;
    SignalDatabase database;
    std::map<std::uint32_t, Row> rows;
    // Holds pointers into `database` after a decode, so its content must not be used once Rebuild
    // has replaced the database.
    DecodedMessage scratch;
    MessageText text;
};

SignalsPanel::SignalsPanel(ProgramContext& context, QWidget* parent)
    : QWidget(parent), context_(context), data_(std::make_unique<Data>())
{
    setObjectName(QStringLiteral("SignalsPanel"));
    SignalsView = new QTreeWidget(this);
    SignalsView->setObjectName(QStringLiteral("SignalsView"));
    SignalsView->setColumnCount(2);
    SignalsView->setHeaderLabels({QStringLiteral("Message / signal"), QStringLiteral("Value")});
    // Lets the tree lay out its rows without measuring each one, so every row must keep the height
    // of one line.
    SignalsView->setUniformRowHeights(true);
    SignalsView->setFocusPolicy(Qt::NoFocus);
    SignalsView->header()->setStretchLastSection(true);
    SignalsView->setColumnWidth(0, 320);
    SignalsView->setItemDelegate(
        new PlainTextDelegate(PlainTextDelegate::Ends::Elided, SignalsView));

    LoadDbc = AddButton(this, "LoadDbc", QStringLiteral("Load DBC..."), this,
                        &SignalsPanel::LoadDbcClick);
    ForgetDbc = AddButton(this, "ForgetDbc", QStringLiteral("Forget DBC files"), this,
                          &SignalsPanel::ForgetDbcClick);
    SignalDatabaseNotes = new QLabel(this);
    SignalDatabaseNotes->setObjectName(QStringLiteral("SignalDatabaseNotes"));
    SignalDatabaseNotes->setWordWrap(true);
    // File names and problem texts are shown as they are, even when they contain characters that
    // look like markup.
    SignalDatabaseNotes->setTextFormat(Qt::PlainText);
    SignalDatabaseNotes->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LoadDbc);
    buttons->addWidget(ForgetDbc);
    buttons->addWidget(SignalDatabaseNotes, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SignalsView, 1);
    layout->addLayout(buttons);

    const DbcResult fms = ReadDbc(BuiltInFmsDbc());
    if (fms.ok)
        data_->builtIn = fms.messages;
    // Rebuild comes last because it merges what was read and also writes to the notes label and
    // the Forget button, which must exist by then.
    ReadRemembered();
    Rebuild();
}

// Defined here, where Data is a complete type, as deleting it through its unique_ptr requires.
SignalsPanel::~SignalsPanel() = default;

const SignalDatabase& SignalsPanel::Database() const
{
    return data_->database;
}

QString SignalsPanel::ListFilePath() const
{
    // Without settings there is no folder for the list, and ReadRemembered takes the empty path to
    // mean that nothing is remembered.
    if (!context_.settings)
        return {};
    return Text(PathToUtf8(context_.settings->Folder() / std::string(SignalDatabaseListName)));
}

std::vector<std::string> SignalsPanel::LoadedFiles() const
{
    std::vector<std::string> paths;
    for (const Data::Loaded& file : data_->loaded)
        paths.push_back(file.path);
    return paths;
}

void SignalsPanel::ReadRemembered()
{
    const QString listPath = ListFilePath();
    if (listPath.isEmpty())
        return;
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly))
        return;  // none loaded yet
    // Reads at most 1 << 20 bytes, which is 1 MiB.
    const QByteArray text = list.read(1 << 20);
    for (const std::string& path : ParseDatabaseList(std::string_view(text.data(), text.size()))) {
        DbcFile file = ReadDbcFile(PathFromUtf8(path));
        // Added without a look at `ok`: a file that is out of reach today stays in the list and is
        // tried again at the next start.
        data_->loaded.push_back({path, std::move(file.messages), std::move(file.problem)});
    }
}

void SignalsPanel::Rebuild()
{
    // Add can only insert or replace, so the messages of a forgotten file disappear only by
    // starting from an empty database. The built-in messages go in first and the files follow in
    // list order, so the newest file wins when two define the same message.
    data_->database = SignalDatabase();
    data_->database.Add(data_->builtIn);
    for (const Data::Loaded& file : data_->loaded)
        data_->database.Add(file.messages);
    // The rows point into the old database: every frame is described again.
    frames_.MarkAllChanged();
    // Rows whose frame no longer has a description are removed in this pass as well.
    Refresh();
    ShowNotes();
    ForgetDbc->setEnabled(!data_->loaded.empty());
}

void SignalsPanel::ShowNotes()
{
    QStringList used{QStringLiteral("Signal databases: FMS (built in)")};
    QStringList problems;
    for (const Data::Loaded& file : data_->loaded) {
        // A file that could not be read is named here too, and once more with its full path and
        // the reason among the problems.
        used << QFileInfo(Text(file.path)).fileName();
        if (!file.problem.empty())
            problems << QStringLiteral("%1 cannot be read: %2")
                            .arg(NativePath(file.path), Text(file.problem));
    }
    QString notes = used.join(QStringLiteral(", "));
    if (!problems.isEmpty())
        notes += QStringLiteral("\n") + problems.join(QStringLiteral("\n"));
    SignalDatabaseNotes->setText(notes);
}

QString SignalsPanel::WriteList() const
{
    const std::string text = FormatDatabaseList(LoadedFiles());
    // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed write
    // leaves the previous list as it was.
    QSaveFile file(ListFilePath());
    // A short write counts as a failure too. The conditions run from left to right, so commit is
    // reached only after the whole text has been written.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        return file.errorString();
    // An empty text tells the callers that the list was saved.
    return {};
}

void SignalsPanel::LoadDbcClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Signal database to load");
    if (!data_->loaded.empty())
        request.directory = QFileInfo(Text(data_->loaded.back().path)).absolutePath();
    request.filter = QStringLiteral("Signal database (*.dbc)");
    request.defaultSuffix = QStringLiteral("dbc");
    const QString chosen = GetOpenFileName(this, request);
    if (chosen.isEmpty())
        return;
    // The absolute path is what gets saved and compared, so it does not depend on the current
    // folder at the next start.
    const std::string path = QFileInfo(chosen).absoluteFilePath().toStdString();
    DbcFile file = ReadDbcFile(PathFromUtf8(path));
    // A newly chosen file that cannot be read is turned away before anything changes, unlike a
    // remembered one, which keeps its place with a note.
    if (!file.ok) {
        ShowMessageBox(this,
                       QStringLiteral("The signal database cannot be read:\r\n%1\r\n%2")
                           .arg(NativePath(path), Text(file.problem)),
                       MsgKind::Error, MsgButtons::Ok);
        return;
    }
    // Loaded again, it is the newest and overrides the others.
    std::erase_if(data_->loaded, [&](const Data::Loaded& l) { return l.path == path; });
    // With A and B loaded, loading A again gives the order B, A.
    data_->loaded.push_back({path, std::move(file.messages), {}});
    Rebuild();
    // The database is already in use at this point, and a failed save does not take it back: it
    // works until the program ends.
    if (const QString failed = WriteList(); !failed.isEmpty())
        ShowMessageBox(this,
                       QStringLiteral("The signal database is loaded, but the list of loaded "
                                      "databases cannot be saved:\r\n%1\r\n%2\r\nIt will not be "
                                      "loaded at the next start.")
                           .arg(QDir::toNativeSeparators(ListFilePath()), failed),
                       MsgKind::Warning, MsgButtons::Ok);
}

void SignalsPanel::ForgetDbcClick()
{
    if (data_->loaded.empty())
        return;
    QStringList names;
    for (const Data::Loaded& file : data_->loaded)
        names << NativePath(file.path);
    const MsgResult answer = ShowMessageBox(
        this,
        QStringLiteral("Forget these signal databases? The built-in FMS database stays.\r\n%1")
            .arg(names.join(QStringLiteral("\r\n"))),
        MsgKind::Confirmation, MsgButtons::YesNo);
    if (answer != MsgResult::Yes)
        return;
    // The old list is kept for the case that saving fails. A moved-from vector has no specified
    // content, hence the clear; WriteList takes its paths from `loaded`, so that must be empty
    // before the call.
    const std::vector<Data::Loaded> before = std::move(data_->loaded);
    data_->loaded.clear();
    if (const QString failed = WriteList(); !failed.isEmpty()) {
        // Only the list has to be put back: the database and the rows are untouched, because
        // Rebuild runs only after a successful save.
        data_->loaded = before;
        ShowMessageBox(this,
                       QStringLiteral("The list of loaded signal databases cannot be saved:"
                                      "\r\n%1\r\n%2")
                           .arg(QDir::toNativeSeparators(ListFilePath()), failed),
                       MsgKind::Error, MsgButtons::Ok);
        return;
    }
    Rebuild();
}

void SignalsPanel::Clear()
{
    frames_.Clear();
    // RemoveRow erases the map entry, so each round starts again from begin() and does not advance
    // an iterator that is no longer valid.
    while (!data_->rows.empty())
        RemoveRow(data_->rows.begin()->first);
}

void SignalsPanel::Refresh()
{
    bool titlesChanged = false;
    for (auto& [key, entry] : frames_.Entries()) {
        if (!entry.changed)
            continue;
        // Cleared for frames without a description too, so that these are not looked up again
        // until they are next marked.
        entry.changed = false;
        if (DescribeFrame(data_->database, entry.frame, data_->scratch, data_->text))
            titlesChanged |= ShowRow(key, data_->text);
        else if (data_->rows.count(key))
            RemoveRow(key);
    }
    // Removing a row leaves the others in order, so only a new or changed title calls for sorting.
    if (titlesChanged)
        SortRows();
}

void SignalsPanel::SortRows()
{
    // By message name, so that a message is found where its name says; rarely needed (a new
    // identifier, another database), so the rows are simply put back in order.
    std::vector<const Data::Row*> rows;
    // Pointers to map elements stay valid here, as nothing is inserted or erased while sorting.
    for (const auto& [key, row] : data_->rows)
        rows.push_back(&row);
    // The rows arrive in key order and the sort is stable, so messages with the same title stay
    // ordered by key.
    std::stable_sort(rows.begin(), rows.end(), [](const Data::Row* a, const Data::Row* b) {
        return a->shown.title < b->shown.title;
    });
    bool inOrder = true;
    // Compares the wanted order with the tree as it stands, to leave it alone when nothing would
    // move.
    for (std::size_t i = 0; i < rows.size() && inOrder; ++i)
        inOrder = SignalsView->topLevelItem(static_cast<int>(i)) == rows[i]->item;
    if (inOrder)
        return;
    // The tree forgets whether an item is expanded once it is taken out, so the states are noted
    // first, in the same order as `rows`.
    std::vector<bool> expanded;
    for (const Data::Row* row : rows)
        expanded.push_back(row->item->isExpanded());
    // Taking an item out does not delete it, so the pointers in `rows` remain good for putting the
    // items back.
    while (SignalsView->topLevelItemCount() > 0)
        SignalsView->takeTopLevelItem(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The item has to be in the tree before setExpanded can have an effect.
        SignalsView->addTopLevelItem(rows[i]->item);
        rows[i]->item->setExpanded(expanded[i]);
    }
}

bool SignalsPanel::ShowRow(std::uint32_t key, const MessageText& text)
{
    auto found = data_->rows.find(key);
    if (found == data_->rows.end()) {
        Data::Row row;
        row.item = new QTreeWidgetItem;
        SignalsView->addTopLevelItem(row.item);
        row.item->setExpanded(true);
        // `shown` is still empty in a new row, so a title with any text counts as changed below
        // and makes Refresh sort.
        found = data_->rows.emplace(key, std::move(row)).first;
    }
    Data::Row& row = found->second;
    const bool titleChanged = row.shown.title != text.title;
    if (titleChanged)
        row.item->setText(0, Text(text.title));
    // When a message now has fewer signals than the row has children, the surplus is removed from
    // the end. takeChild hands over ownership, so the child must be deleted here.
    while (row.item->childCount() > static_cast<int>(text.values.size()))
        delete row.item->takeChild(row.item->childCount() - 1);
    for (std::size_t i = 0; i < text.values.size(); ++i) {
        const SignalText& signal = text.values[i];
        QTreeWidgetItem* child;
        // Worked out before the child is created, because creating it raises childCount.
        const bool added = static_cast<int>(i) >= row.item->childCount();
        if (added) {
            child = new QTreeWidgetItem(row.item);
        } else {
            child = row.item->child(static_cast<int>(i));
        }
        // A child just added has no earlier text to compare with, so both of its columns are
        // written.
        const SignalText* was = i < row.shown.values.size() && !added ? &row.shown.values[i]
                                                                        : nullptr;
        // Setting a text makes the view update the item, so a signal whose name and value stay the
        // same costs only the comparison.
        if (!was || was->name != signal.name)
            child->setText(0, Text(signal.name));
        if (!was || was->value != signal.value)
            child->setText(1, Text(signal.value));
    }
    // Stored after the comparisons above, which need the previous texts.
    row.shown = text;
    return titleChanged;
}

void SignalsPanel::RemoveRow(std::uint32_t key)
{
    const auto found = data_->rows.find(key);
    if (found == data_->rows.end())
        return;
    // Deleting the item also takes it out of the tree and deletes its children. The map entry must
    // go with it, or later calls would use a dangling pointer.
    delete found->second.item;
    data_->rows.erase(found);
}

}  // namespace tv
