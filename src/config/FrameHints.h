/*
 * Supplies the tool tip texts that SettingsPage puts on its controls. FrameHint gives the text of
 * one frame's check box, while the constants in namespace hint belong to whole groups or single
 * edits. The namespace also keeps RepeatTime and StartDelay apart from the SettingsPage members of
 * the same names, so the page must write the hint:: prefix. Because the constants are string
 * views, the page converts them to QString before use.
 */
#pragma once
// The hints of the Settings page: what each serial frame holds, and what each group sets.
#include <string>
#include <string_view>

namespace tv {

// The hint of frame check box k (1..10); empty for the reserved frame 9. CR LF between lines.
std::string FrameHint(int k);

namespace hint {
// Set on the group box only. The edits inside have no tool tip of their own, so Qt passes the
// request up to the group.
inline constexpr std::string_view RepeatTime =
    "Serial frame repeat interval:\r\nSet the repeat time interval to X seconds\r\nfor the "
    "corresponding frame . ";
inline constexpr std::string_view StartDelay =
    "Serial frame offset broadcast time\r\nSet the offset time at X seconds for the "
    "\r\ncorresponding frame.";
inline constexpr std::string_view FrameMask =
    "Readable table and Spreedsheet Mask:\r\nShow or Select the parameters present on the "
    "spreadsheet and Readable table frames.";
inline constexpr std::string_view CanBaudrate =
    "CAN bus input baudrate:\r\nShow or Set the CAN bus input baud rate";
inline constexpr std::string_view UartBaudrate =
    "Serial comunication Baudrate:\r\nShow or Set the RS232 baud rate";
inline constexpr std::string_view FrameConfiguration =
    "Frame configuration:\r\nShow or Set the Field seperator, Preffix and Suffix of all frames.";
inline constexpr std::string_view Separator = "Set the field separator character";
inline constexpr std::string_view Prefix =
    "Set the prefix used in the spreadsheet screen format and T frames.\r\nThe ORVEX FMS "
    "interface has as default no prefix pre-programmed (not a single byte). ";
// The bracketed [CR][LF] is shown as typed characters; the \r\n before it is a real line break.
inline constexpr std::string_view Suffix =
    "Set in the suffix used in the spreadsheet format and T frames.\r\nThe ORVEX FMS interface "
    "has as default the [CR][LF] suffix pre-programmed.";
inline constexpr std::string_view SpeedCalibration =
    "Set the calibration coefficients for vehicle speed.";
inline constexpr std::string_view FuelCalibration =
    "Set the calibration coefficients for fuel consumption.";
inline constexpr std::string_view Version = "Show Hardaware, Software and Firmware version";
// Qt does not wrap a plain-text tool tip, so the line breaks here, hyphenated words included, set
// its width. Rewording a line means breaking it again by hand.
inline constexpr std::string_view Calibration =
    "Set the Callibration Coeficients:\r\n"
    "The Odometer and Total Fuel comsuption can be calculated even when this data\r\n"
    " is not present on the CAN network, but this calcuration migth need calibrations:\r\n"
    "\r\n"
    "Calculating Odometer, when this value is calculated using the wheel base speed. \r\n"
    "The wheel base speed value have always an error of about 3% due to bad calibra-\r\n"
    "tion on the vehicles, a calibration is need to shows correct values for the odometer.\r\n"
    "\r\n"
    "Calcualting Total Fuel consumption, when this parameter is calculated using the \r\n"
    "Instant Fuel Rate parameter, and this parmeter is  also calculated, using the engine \r\n"
    "speed parameter in a combination with information of the vehicle in the Broadcast \r\n"
    "Announce Message a calibration is require for the Total fuel comsuption show cor-\r\n"
    "rect values.";
}  // namespace hint

}  // namespace tv
