/*
 * Turns three signals into a flag polled through Requested; the handler only stores to a volatile
 * sig_atomic_t, which the language allows at whatever point the signal interrupts.
 */
#include "app/QuitSignals.h"

#include <csignal>

#include "platform/core/WorldReset.h"

namespace {
volatile std::sig_atomic_t g_requested = 0;
extern "C" void OnQuitSignal(int) { g_requested = 1; }
const plat::ResetRegistration kReset{plat::ResetStage::Settings, &QuitSignals::Reset};
}  // namespace

void QuitSignals::Install() {
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

bool QuitSignals::Requested() { return g_requested != 0; }
void QuitSignals::Reset() { g_requested = 0; }
