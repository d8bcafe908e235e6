#pragma once
// The texts of the online checks: the published application and firmware versions.
#include <optional>
#include <string>
#include <string_view>

#include "BuildSettings.h"

namespace tv {

inline constexpr std::string_view ApplicationVersionText = build::ProgramVersion;
inline constexpr std::string_view ApplicationVersionPath = "/Tarnivolator/Tarnivolator_version.txt";
inline constexpr std::string_view InterfaceVersionPath = "/Tarnivolator/interface_version.txt";

// The text without leading and trailing blanks and control characters (bytes up to 0x20).
std::string TrimBlanksAndControls(std::string_view text);

// Whether a published text, already trimmed, has the shape of a version: an optional "v" or "V"
// and dotted numbers, at most 32 characters. An error page or a garbled text has not.
bool IsVersionText(std::string_view trimmed);

enum class VersionOrder { Newer, NotNewer, Incomparable };
// How a published version text, already trimmed, stands to `own`. Two versions of one form,
// dotted numbers behind the same optional "v" or "V", compare number by number, a missing number
// counting as 0; "v1.28" against "V1.27", or a text that is no version, cannot be compared.
VersionOrder CompareVersions(std::string_view published, std::string_view own);
// Help > Check for updates when the published text, already trimmed, cannot be compared with the
// program's version: both are shown, the published one on one line and cut short.
std::string IncomparableVersionMessage(std::string_view published);

// Whether the published application version, already trimmed, is offered: only a version newer
// than the program's own (an older, an equal or a garbled text is not).
bool OffersApplicationUpdate(std::string_view trimmedVersion);
std::string ApplicationUpdateQuestion(std::string_view trimmedVersion);

// Every byte outside A-Z a-z 0-9 - . _ ~ as "%" and two upper-case hexadecimal digits.
std::string PercentEncode(std::string_view text);
// base + "/Tarnivolator/" + `filePattern` with "{version}" replaced by the version and
// "{number}" by the version without its leading "V" or "v", each percent-encoded. The Windows
// build's pattern gives "Tarnivolator_setup_V1.28.exe", the Linux build's
// "tarnivolator_1.28_amd64.deb".
std::string InstallerUrl(std::string_view baseUrl, std::string_view trimmedVersion,
                         std::string_view filePattern);

// The device's firmware version in its version line: from the "v" of the first "_v" up to, not
// including, the first "-sha". Empty when either is missing (no request is made then).
std::optional<std::string> DeviceFirmwareVersion(std::string_view versionLine);

// Whether the published firmware version is newer than the device's. Both must be versions of
// the form of dotted numbers ("v3.4.100", the same optional "v" or "V" on both, the published one
// taken without surrounding blanks and line ends); they compare number by number, a missing
// number counting as 0. Any other pair is not newer: a garbled text is never offered.
bool IsNewerFirmware(std::string_view published, std::string_view device);

// The plain message box of a newer firmware.
std::string NewFirmwareMessage(std::string_view published, std::string_view supportEmail);

}  // namespace tv
