/*
 * Builds the hint texts for the output frames: a title followed by a sample or by a list of the
 * fields. FrameHint picks the frame by number and passes literals to one of two helpers. Lines
 * joins finished lines with CR LF, and TFrame uses it for the first two before adding prefix, tag,
 * fields and suffix. Frames 1 and 2 use Lines directly, since their layouts do not fit TFrame's
 * pattern. Nothing is cached; a call builds a new string from its argument alone.
 */
#include "config/FrameHints.h"

#include <initializer_list>

namespace tv {

namespace {

// An empty list gives an empty string. The last line gets no break after it, so a caller can go on
// with its own, as TFrame does.
std::string Lines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view line : lines) {
        // The test looks at the text, not at the position: an empty string in front adds no line,
        // while one in the middle leaves a blank line. "a", "", "b" gives "a", CR LF, CR LF, "b".
        if (!text.empty())
            text += "\r\n";
        text += line;
    }
    return text;
}

// A T frame: title, firmware version, "[Prefix]" + tag, one field a line, "[Suffix]".
std::string TFrame(std::string_view title, std::string_view version, std::string_view tag,
                   std::initializer_list<std::string_view> fields)
{
    // The version is a parameter of its own because the frames differ in it, such as 3.4.44 for T1
    // and 3.4.25 for TE. The result has four lines more than there are fields: title, version,
    // prefix line and suffix line. The 13 fields of T6 thus make 17 lines.
    std::string text = Lines({title, version});
    text += "\r\n[Prefix]";
    text += tag;
    // This comma parts the tag from the first field, so it stands outside the count kept in the
    // loop.
    text += ",";
    std::size_t left = fields.size();
    for (std::string_view field : fields) {
        text += "\r\n";
        text += field;
        // `left` drops before the test, so it reaches 0 at the last field, which gets no comma.
        // For the 17 fields of T5 the test holds 16 times.
        if (--left > 0)
            text += ",";
    }
    text += "\r\n[Suffix]";
    return text;
}

}  // namespace

// k is a frame number from 1, not an array index, so the hint for k goes with frameEnabled[k - 1].
// The texts are literals that live as long as the program, so the string_views handed to the
// helpers stay valid.
std::string FrameHint(int k)
{
    switch (k) {
    case 1:
        // A sample of the output, not a field list: two lines of introduction, then 19 lines with
        // names, values and units. It has no "[Prefix]" or "[Suffix]", which TFrame would add.
        return Lines({"Readable table frame, shows a readable screen format with ",
                      "variable names and physical units:",
                      "0-00:00:29.000",
                      "EngSpeed 0.000 rpm",
                      "Accel 0.0 % Load 0.0 %",
                      "TCO 0.0 km/h MD 0 OS 0 DI 0 TP 0 HI 0 EV 0 D1:0/0/0 D2:0/0/0",
                      "Speed 0.00 km/h CC:0 BR:0 CS:0 PTO:0",
                      "Service 0 km",
                      "Distance 0.000 km",
                      "EngHours 0.00 h",
                      "FuelC 0.0 L",
                      "Weight 0 kg (n) 0 kg (n) 0 kg (n)",
                      "EngTemp 0 degr",
                      "FuelLev 0.0 %",
                      "VehID *",
                      "Ambient temp.: n/a degr",
                      "Driver ID:n/a,n/a",
                      "Fuel Economy: Rate: n/a L/h, Inst. economy: n/a km/L",
                      "PTOEN: 0",
                      "HRLFC: 0.000 L",
                      "FMS: 2.0 Diag:0 Req:0"});
    case 2:
        // Several fields share a line here, and the field lines bring their own commas, so the
        // text is given line by line. Lines adds only breaks: when a field is added at the end,
        // its comma has to be placed by hand.
        return Lines({"The Spreadsheet frame same as Readable Table but in one string format:",
                      "[Prefix]",
                      "Time Stamp,",
                      "Engine Speed (RPM),",
                      "Accelerator Pedal (%), Engine Load (%),",
                      "TCO Speed (km/h),MD,OS,DI,TP,HI,EV,D2A,D1WS,D1TS,D2A,D2WS,D2TS,",
                      "WBSD (Km/h),CC (bol),BR (bol),CS (bol),PTO (bol),",
                      "Service (km),",
                      "Distance (km),",
                      "Engine hours (s),",
                      "Total Fuel Consumption (l/h),",
                      "Axle Weight 1 (kg),Axle Weight 2 (kg),Axle Weight 3 (kg),",
                      "Coolant Temperature (\u00B0C),",
                      "Fuel Level (%),",
                      "Vehicle ID (char),",
                      "Ambient Temperature (\u00B0C),",
                      "Driver 1 ID (char), Driver 2 ID (chat),",
                      "Fuel Rate (l/h), Instant Fuel economy (l/h),",
                      "PTO Engagement (),",
                      "Total Fuel high resolution (L)",
                      "[Suffix]"});
    case 3:
        return TFrame("The T1 frame contains the instant values: ", "(Firmware version 3.4.44)", "T1",
                      {"Speed (Km/h)", "Engine (Rpm)", "Fuel Consumption (l/h)",
                       "Fuel Level primary tank (%)", "Axel Weight 1 (Kg)", "Axel Weight 2 (Kg)",
                       "Axel Weight 3 (Kg)", "Axel Weight 4 (Kg)", "Turbo Pressure (kPa)",
                       "Coolant Temperature (\u00B0C)", "Accelerator Pedal (%)", "Torque (%max)",
                       "Firmware Version (Char)", "Battery Voltage (Volts)", "Coolant Level (%)",
                       "Oil Temperature (\u00B0C)", "Oil Level (%)", "Throttle Position (%)",
                       "Air Inlet Pressure (kPa)", "Fuel Level secondary tank (%)",
                       "Transmission Current Gear (Int)", "Seat Belt (Int)",
                       "Engine Oil Pressure (kPa)", "Wet Tank Air Pressure (kPa)", "PTO State (Int)",
                       "Ignition Switch (Int)", "Brake Pedal (Int)",
                       "Catalyst Tank Level(Adblue) (%)", "Fuel Type"});
    case 4:
        // The entries are joined, not run through a format string, so "%" needs no doubling.
        return TFrame("The T2 frame contains the total and calculated values:",
                      "(Firmware version 3.4.44)", "T2",
                      {"Total Vehicle Distance (Km)", "Total Fuel Consumption (Litre)",
                       "Fuel Used at Cruise (Litre)", "Fuel Used at Drive (Litre)",
                       "Idle longer than 5 minutes (Times)", "Idle longer than 10 minutes (Times)",
                       "Total Idle Time (Seconds)", "Total Time PTO (Seconds)",
                       "Time Cruise (Seconds)", "Rpm > Threshold RPM 1 (Seconds)",
                       "Rpm > Threshold RPM 2 (Seconds)", "Speed > Threshold speed 1 (Seconds)",
                       "Speed > Threshold speed 2 (Seconds)", "Speed > Threshold speed 3 (Seconds)",
                       "Brake Apps (Times)", "Clutch Apps (Times)", "Engine hours (Seconds)",
                       "Time Torque > 90% (Seconds)", "Fuel Rate Average (l/h)",
                       "Total Vehicle Distance with Cruise Control (Km)",
                       "Total Fuel Consumption with PTO (Litre)", "Total Drive Time (Seconds)",
                       "Fuel Type"});
    case 5:
        return TFrame("The T5 frame contains tachograph data:", "(Firmware version 3.4.44)", "T5",
                      {"Driver 1 Work State (0 to 7)", "Driver 2 Work State (0 to 7)",
                       "Driver Recognize (0 or 1)", "Driver 1 Time State (0 to 15)",
                       "Card Driver 1 Present (0 or 1)", "Over Speed (0 or 1)",
                       "Driver 2 Time State (0 to 15)", "Card Driver 2 Present (0 or 1)",
                       "Tacho Event (0 or 1)", "Handling Info (0 or 1)", "Tacho Performance (0 or 1)",
                       "Direction Indicator (0 or 1)", "Output Shaft Speed (RPM)",
                       "TCO Vehicle Speed (Km/h)", "Driver ID 1 (Char)", "Driver ID 2 (Char)",
                       "D8 connection"});
    case 6:
        return TFrame("The T6 frame contains MILS and  data:", "(Firmware version 3.4.24)", "T6",
                      {"Warning lamps status", "Seat belt reminder", "Handbrake On",
                       "Battery malfunction", "Coolant temperature", "Oil pressure",
                       "Brake pads wear", "Stop light", "Electronic water fault",
                       "Particle filter fault", "Exhaust gas fault", "ABS malfunction",
                       "Oil level fault"});
    case 7:
        // Title and tag are separate arguments that nothing ties together, so renaming "T7" means
        // changing both.
        return TFrame("The T7 frame contains Drive Behaviour Analyses:", "(Firmware version 3.4.24+)",
                      "T7",
                      {"Total Harsh Brakes (Times)", "Total Time with Harsh Acceleration  (Seconds)",
                       "Total Idle Time above a threshold  (Seconds)", "Total Coasting Time (Seconds)",
                       "Total Coasting Distance (Km)", "Total Acceleration Time (Seconds)",
                       "Total Acceleration Distance (Km)", "Total Deceleration Time (Seconds)",
                       "Total Deceleration Distance (Km)", "Total Over Speed Time (Seconds)",
                       "Total Over Speed Distance (Km)", "Total Over RPM Time (Seconds)",
                       "Total Over RPM Distance (Km)", "Total Cruisable Time (Seconds)",
                       "Total Cruisable Distance  (Km)", "Total Cruise Time (Seconds)",
                       "Total Cruise Distance (Km)", "Total Cruise Time without Acc. Pedal (Seconds)",
                       "Total Cruise Distance without Acc. Pedal (Km)",
                       "Total Engine Brake Time (Seconds)", "Total Engine Brake Distance (Km)",
                       "Total Time with Retarder Brake (Seconds)",
                       "Total Distance with Retarder Brake (Km)",
                       "Total Full Vehicle Stop Count (Times)",
                       "Total Faulty/Harsh Acceleration Pedal Usage Count (Times)",
                       "Total Faulty Brake Time (Seconds)", "Total Faulty Brake Distance (Km)",
                       "Available Charge Power (kW)", "Available Discharge Power (kW)"});
    case 8:
        // A tab inside an entry is kept and starts no new line: "Fuel Bars\tEnergy (Wh)" is one
        // entry with one comma. TFrame counts 20 entries here.
        return TFrame("The TE frame contains data related to Eletriclal vehicles:",
                      "(Firmware version 3.4.25)", "TE",
                      {"Motor Amps", "Motor Volts", "Engine Speed (rpm)", "Motor Watts", "SOC (%)",
                       "Fuel Bars\tEnergy (Wh)", "Current Gear", "Vehicle Speed (km/h)",
                       "Ambient Temperature (\u00B0C)", "SOH (%)", "Tire 1 Pressure (bar)",
                       "Tire 2 Pressure (bar)", "Tire 3 Pressure (bar)", "Tire 4 Pressure (bar)",
                       "Battery Level (Wh)", "Battery Remain Capacity (Wh)",
                       "Battery Temperature (%)", "Range (km)", "AC Status\tEnergy Capacity (kW)",
                       "Battery Temperature (\u00B0C)"});
    case 10:
        return TFrame("The TX frame contains Trailers data using the ISO 11992 protocol:",
                      "(Firmware version 3.4.24)", "Tx",
                      {"Payload Temperature 1 (\u00B0C)", "Payload Temperature 2 (\u00B0C)",
                       "Payload Temperature 3 (\u00B0C)", "Payload Temperature 4 (\u00B0C)",
                       "Payload Temperature 5 (\u00B0C)", "Wheel Based Speed (km/h)",
                       "Axle load sum (Kg)", "Vehicle retarder control active/passive (Int)",
                       "Brake light switch (Int)", "Vehicle Type (Int)",
                       "Actual percentage of retarder peak torque (%)",
                       "Vehicle electrical supply sufficient/insufficient (Int)",
                       "Red warning signal request (Int)", "Amber warning signal request (Int)",
                       "Tire pressure sufficient/insufficient (Int)",
                       "Brake lining sufficient/insufficient (Int)",
                       "Brake temperature status (Int)",
                       "Vehicle pneumatic supply sufficient/insufficient (Int)"});
    default:
        // Frame 9 ends up here, as does a number outside 1 … 10. The result is an empty string,
        // which a caller can test with empty().
        return {};
    }
}

}  // namespace tv
