/*
 * Holds the frame rate and sleep settings in atomics, so one thread can change them while another
 * reads.
 */
#include <atomic>

#include "platform/device/application.h"

namespace kestrova {
namespace {
std::atomic<int> g_targetFrameRate{-1};
std::atomic<SleepTimeout> g_sleepTimeout{SleepTimeout::SystemSetting};
}  // namespace

int Application::targetFrameRate() { return g_targetFrameRate; }
// Zero and negative rates are all stored as -1.
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps > 0 ? fps : -1; }

SleepTimeout Screen::sleepTimeout() { return g_sleepTimeout; }
void Screen::SetSleepTimeout(SleepTimeout timeout) { g_sleepTimeout = timeout; }

}  // namespace kestrova
