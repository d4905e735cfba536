/*
 * Maps a text id to its English wording through one constant array that is searched from the
 * front. Nothing is copied or formatted on the way: the caller gets a pointer to the literal
 * itself. Placeholders therefore come back as they stand, and filling in the "%02X" of id 25 is
 * left to the caller.
 */
#include "base/string_table.h"

namespace {

// The text points to a string literal, so a pointer handed out stays valid as long as the module
// is loaded and must not be freed.
struct Entry {
    int id;
    const wchar_t* text;
};

// Keep in step with res/strings.rc; a Windows test compares the two.
constexpr Entry kEntries[] = {
    {11, L"Cannot search for devices while connected.\nDisconnect and Continue?"},
    {12, L"Position the Instrument White Calibration Standard and click 'OK'"},
    {13, L"No Bluetooth Instruments Found"},
    {14, L"Jobs cannot be sent using Bluetooth.\nPlease connect the USB cable to the instrument."},
    {15, L"Position the Black Trap and click 'OK'"},
    {19, L"Measure the Instrument White Calibration Standard."},
    {20, L"Measure the Black Trap."},
    {22, L"Calibration Error: trigger was released prematurely."},
    {23, L"Calibration Error: incorrect Black Trap."},
    {24, L"Calibration Error: incorrect or dirty White Calibration Standard."},
    {25, L"Calibration Error: code %02X"},
    {26, L"Sending profile\u2026"},
    {27, L"Please Wait..."},
    {28, L"Instrument needs calibration."},
    {29, L"The instrument is not responding. Check that the instrument is powered on and connected to the "
         L"correct port."},
    {30, L"Position the UV Adjustment Tile, close the shoe and hold.\nThen click 'OK'."},
    {31, L"Position the UV Adjustment Tile and click 'OK'."},
    {32, L"Measure the UV Adjustment Tile."},
    {33, L"Continue to hold the shoe closed."},
    {73, L"Compiling Job..."},
    {74, L"Sending Job..."},
    {75, L"Sending Standards..."},
    {76, L"To Calibrate, follow the instructions on the instrument display.\nWhen the calibration process is "
         L"complete, click 'OK'."},
    {78, L"None"},
    {79, L"Average of 2"},
    {80, L"Average of 3"},
    {81, L"Average of 4"},
    {82, L"Average of 5"},
    {83, L"Clearing Jobs..."},
    {84, L"Clearing Standards..."},
    {85, L"Clearing Samples..."},
    {86, L"Incorrect Instrument Model"},
    {87, L"Average of 6"},
    {88, L"Average of 7"},
    {89, L"Average of 8"},
    {90, L"Average of 9"},
};

}  // namespace

const wchar_t* StringTableText(int id) {
    // The ids have gaps, such as 16 to 18, so an id cannot serve as an index. With a duplicate id
    // the earlier entry would win.
    for (const Entry& e : kEntries)
        if (e.id == id) return e.text;
    // Reached for an id in a gap, such as 77.
    return nullptr;
}
