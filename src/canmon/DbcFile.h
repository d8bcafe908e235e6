#pragma once
// A signal database file read from disk, with what went wrong said for a message.
#include <filesystem>
#include <string>
#include <vector>

#include "canmon/SignalDatabase.h"

namespace tv {

struct DbcFile {
    bool ok = false;
    std::vector<MessageDefinition> messages;
    // When !ok: why, in one sentence or the reader's "line 12: ..."; otherwise empty.
    std::string problem;
    std::size_t skipped = 0;  // what the reader passed over (unknown keywords and the like)
};

DbcFile ReadDbcFile(const std::filesystem::path& path);

}  // namespace tv
