#pragma once
// Start-up work that the main window needs before its first paint but that depends on nothing the
// main thread does first: Qt's font database, which Qt fills from the system's font configuration
// (fontconfig reads and parses its configuration files and font caches); the image format plugins,
// which Qt loads and asks about every image file before it reads one with its own reader; and the
// toolbar's icons (ReadToolbarIcons). All are caches shared by every thread and guarded by locks, so
// two helper threads fill them while the main thread reads the field tables and the dictionaries and
// builds the window. Where the main thread gets there first it waits on the lock and uses what the
// helper made; nothing is done twice.
#include <thread>

class StartupWarmUp {
public:
    // Starts the helper threads. Call once the application object exists and the UI font is set.
    StartupWarmUp();
    // Waits for the helper threads.
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

private:
    std::thread m_fonts;
    std::thread m_plugins;
};
