/*
 * Builds the upload texts that need values filled in: boxes, the log's time stamp, the version
 * line cut from a probe reply, and the progress and end texts. The functions share no state and
 * read no clock, so the caller supplies times and page counts.
 */
#include "update/UploadTexts.h"

#include <algorithm>
#include <cstdio>

#include "link/FindToken.h"

namespace tv {

namespace upload_text {

std::string SingleImageBox(std::string_view supportEmail)
{
    std::string text = "This UPD is only for version 1 or 2 !\r\nPlease send us an e-mail : ";
    text += supportEmail;
    text += ' ';
    return text;
}

std::string RefusedForKnownHardware(int generation, std::string_view reason)
{
    std::string text = reason.empty() ? std::string("ERROR : no image in the UPD file")
                                      : std::string(reason);
    text += " (hardware version " + std::to_string(generation) +
            " from the last update); nothing was sent to the device";
    return text;
}

}  // namespace upload_text

std::string UpdateLogStamp(int year, int month, int day, int hour, int minute, int second,
                           char dateSeparator, char timeSeparator)
{
    // The date prints day first although the arguments come year first: 2024, 3, 5, 9, 7, 2 gives
    // "[05/03/2024 09:07:02] ".
    char text[40];
    std::snprintf(text, sizeof text, "[%02d%c%02d%c%04d %02d%c%02d%c%02d] ", day, dateSeparator,
                  month, dateSeparator, year, hour, timeSeparator, minute, timeSeparator, second);
    return text;
}

std::optional<std::string> ProbedVersionLine(std::string_view reply)
{
    // Positions count from 1: "xver,1\r\n" gives i = 2 and j = 7, so the cut starts at offset 1
    // and takes 5 characters, "ver,1".
    const int i = FindTokenAfter("ver", reply, 0);
    const int j = FindTokenAfter("\r\n", reply, i);
    if (i <= 0 || j <= 0)
        return std::nullopt;
    return std::string(reply.substr(static_cast<std::size_t>(i - 1),
                                    static_cast<std::size_t>(j - i)));
}

std::string UploadProgressText(int page, int pages, long long elapsedMs)
{
    std::string text = "page " + std::to_string(page) + " of " + std::to_string(pages);
    // The page being sent still counts as left: on page 4 of 10 after 10000 ms, 3 are done and 7
    // remain, so 23333 ms is rounded up to 24 seconds. On page 1 there is nothing to divide by.
    const int done = page - 1;
    if (done < 1 || elapsedMs < 0 || page > pages)
        return text;
    // Pages take the same time each: the bootloader's answers and the line set the pace.
    const long long leftSeconds = (elapsedMs * (pages - done) / done + 999) / 1000;
    char left[48];
    std::snprintf(left, sizeof left, ", about %lld:%02lld left", leftSeconds / 60,
                  leftSeconds % 60);
    return text + left;
}

std::string UploadEndText(bool success, int page, int pages, long long elapsedMs)
{
    if (!success)
        return "stopped at page " + std::to_string(page) + " of " + std::to_string(pages);
    // Rounds to the nearest second, 61500 ms giving 1:02; a negative time counts as zero.
    const long long seconds = (std::max(elapsedMs, 0LL) + 500) / 1000;
    char text[64];
    std::snprintf(text, sizeof text, "%d of %d pages sent in %lld:%02lld", page, pages,
                  seconds / 60, seconds % 60);
    return text;
}

}  // namespace tv
