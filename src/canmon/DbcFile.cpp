/*
 * Loads a signal database from disk in three steps: checks on the path, reading the whole file
 * into memory, and handing the text to ReadDbc. Every early return leaves ok false and one text in
 * problem, so a caller needs to test ok before using the messages.
 */
#include "canmon/DbcFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "canmon/Dbc.h"

namespace tv {

DbcFile ReadDbcFile(const std::filesystem::path& path)
{
    DbcFile file;
    // The error_code overloads report a failure here instead of throwing.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        file.problem = "No such file.";
        return file;
    }
    if (std::filesystem::is_directory(status)) {
        file.problem = "It is a folder, not a file.";
        return file;
    }
    const auto size = std::filesystem::file_size(path, error);
    // A size that cannot be determined does not end the attempt; opening the file then decides.
    if (!error && size > MaxDbcBytes) {
        file.problem = "The file is larger than " + std::to_string(MaxDbcBytes >> 20) + " MB.";
        return file;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in)
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        file.problem = "The file cannot be read.";
        return file;
    }
    DbcResult result = ReadDbc(text);
    if (!result.ok) {
        file.problem = result.error.text;
        // The prefix goes on only where the reader's text lacks it, so it never appears twice.
        if (file.problem.rfind("line ", 0) != 0)
            file.problem = "line " + std::to_string(result.error.line) + ": " + file.problem;
        return file;
    }
    file.ok = true;
    file.messages = std::move(result.messages);
    file.skipped = result.skipped.size();
    return file;
}

}  // namespace tv
