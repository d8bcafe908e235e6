#pragma once
// The upload's own texts, byte for byte: the update log's lines and the boxes.
#include <optional>
#include <string>
#include <string_view>

namespace tv::upload_text {

inline constexpr std::string_view FileMissingLog = "ERROR : UPD file not exist !";
inline constexpr std::string_view FileMissingBox = "No UPD file!";
inline constexpr std::string_view FileUnreadableLog = "ERROR : UPD file cannot be read : ";
inline constexpr std::string_view NoUsableImage =
    "ERROR : the UPD file has no image usable on any hardware version; it cannot be uploaded";
inline constexpr std::string_view PortClosedLog = "ERROR : Please connect to serial port first!";
inline constexpr std::string_view PortClosedBox = "Please connect to serial port first!";
inline constexpr std::string_view EnteringCfgMode = "Entering in CFG mode !";
inline constexpr std::string_view NoResponse =
    "ERROR : No response from ORVEX FMS interface . Please disconect and reconect the interface";
inline constexpr std::string_view VersionUndecodable =
    "ERROR : decoding version 2. Please disconect and reconect the interface.";
inline constexpr std::string_view Detected = "ORVEX FMS interface detected : ";
inline constexpr std::string_view TryUpdateMode = "Try to enter in update mode!";
inline constexpr std::string_view PowerCycleQuestion =
    "If you want force upgrade please follow the next steps:\r\n"
    "1. disconnect the power of FMS interface\r\n2. press OK\r\n"
    "3. connect the power of FMS interface\r\n\r\nThe time out is 20 sec ! Please wait ...\r\n"
    "Please check serial connection !!!";
inline constexpr std::string_view NoBooting = "ERROR : entering in upgrade mode . Please retry .";
inline constexpr std::string_view NoK = "ERROR : no K received from bootloader";
inline constexpr std::string_view NoGeneration =
    "ERROR : the bootloader's answer is too short to tell the hardware version";
inline constexpr std::string_view OpenFile = "Open and reading the UPD file ";
inline constexpr std::string_view NotForThisHardwareBox =
    "Error in upgrade file : not for this hardware verion ... !";
inline constexpr std::string_view EraseRefused = "ERROR : in erasing the page . Please retry ";
inline constexpr std::string_view BlockRetry = "ERROR : in sending block  , reties : ";
inline constexpr std::string_view BlockRefused = "ERROR : in sending block . Please retry ";
inline constexpr std::string_view SuccessLog = "UPDATE SUCCESSFULLY !!!";
inline constexpr std::string_view SuccessBox = "UPDATE SUCCESSFUL !!!";
inline constexpr std::string_view PortLost = "ERROR : the serial port was lost during the update";
inline constexpr std::string_view StoppedLog = "ERROR : the update was stopped by the user";
inline constexpr std::string_view StoppedBox =
    "The update was stopped before anything was written to the device.";
inline constexpr std::string_view NoStopOnceErasing =
    "The update cannot be stopped now: the device's memory is being written, and a half-written "
    "image would leave the device in its bootloader.\r\nPlease wait until the update ends.";

// "This UPD is only for version 1 or 2 !" and the maker's e-mail address.
std::string SingleImageBox(std::string_view supportEmail);

// A file refused before the reset, for the generation a previous greeting gave.
std::string RefusedForKnownHardware(int generation, std::string_view reason);

}  // namespace tv::upload_text

namespace tv {

// The update log's time stamp "[dd/mm/yyyy hh:nn:ss] " with the locale's separators.
std::string UpdateLogStamp(int year, int month, int day, int hour, int minute, int second,
                           char dateSeparator = '/', char timeSeparator = ':');

// The version line a "#CFG" reply shows: from the first "ver" up to its CR LF, not included.
// Empty when either is missing.
std::optional<std::string> ProbedVersionLine(std::string_view reply);

// "page n of m", and once a page is done an estimate of the time left, for the progress bar.
// `elapsedMs` runs from the start of the first page; `page` is the page being sent (1..pages).
std::string UploadProgressText(int page, int pages, long long elapsedMs);
// Beside the bar once the upload has ended: how long the pages took, or where it stopped.
std::string UploadEndText(bool success, int page, int pages, long long elapsedMs);

}  // namespace tv
