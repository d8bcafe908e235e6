/*
 * Turns an operation's callbacks into console text. The state they share is barShown_: Progress
 * leaves the cursor on an unfinished bar line, so Log, Ask, Message and the destructor call EndBar
 * before anything else, and their text starts on a fresh line.
 */
#include "cli/CliReport.h"

#include <cstdio>

namespace tv::cli {

ConsoleReport::~ConsoleReport()
{
    EndBar();
}

void ConsoleReport::EndBar()
{
    if (!barShown_)
        return;
    barShown_ = false;
    std::fputs("\n", console_.err);
    std::fflush(console_.err);
}

void ConsoleReport::Log(std::string_view line)
{
    EndBar();
    console_.Out(OneLine(line) + "\n");
}

void ConsoleReport::Progress(std::int64_t done, std::int64_t total)
{
    if (!console_.errIsTerminal || total <= 0)
        return;
    constexpr int Width = 40;
    // Multiplied before the integer division: 50 of 200 gives 2000 / 200 = 10 marks. The cap keeps
    // the padding below from going negative when done exceeds total.
    const std::int64_t filled = std::min<std::int64_t>(Width, done * Width / total);
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(Width - filled), ' ') + "] " +
                      std::to_string(done) + "/" + std::to_string(total);
    std::fputs(bar.c_str(), console_.err);
    std::fflush(console_.err);
    barShown_ = true;
}

bool ConsoleReport::Ask(std::string_view question)
{
    EndBar();
    console_.Note(question);
    if (!console_.inIsTerminal) {
        console_.Note("(no terminal to answer on: taken as no)");
        return false;
    }
    console_.Note("Answer y or n:");
    char answer[16] = {};
    // Just the first character counts, so "yes" is a yes; end of input is a no.
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

void ConsoleReport::Message(std::string_view text, ReportKind kind)
{
    EndBar();
    switch (kind) {
    case ReportKind::Error:
        if (keepErrors)
            errors.emplace_back(OneLine(text));
        else
            console_.Error(text);
        break;
    case ReportKind::Warning: console_.Note("warning: " + OneLine(text)); break;
    case ReportKind::Information:
    case ReportKind::Plain: console_.Out(OneLine(text) + "\n"); break;
    }
}

}  // namespace tv::cli
