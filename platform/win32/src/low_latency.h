// Drivers that buffer what comes in (ftdi_sio holds it for its latency
// timer, 16 ms by default) deliver a frame's end late; the serial flag
// ASYNC_LOW_LATENCY asks them not to. An ordinary user may set it.
#pragma once

namespace win32 {

// Asks the driver of the terminal open on fd for low latency. True when
// the flag was off and the driver took it, or was left on by a run of ours
// that was killed, so that it is ours to put back; a driver that ignores
// or refuses it (a pseudo-terminal, cdc_acm) gives false and nothing else
// happens.
bool AskLowLatency(int fd);

// Puts the flag back off, as it was before AskLowLatency; silent when the
// device is gone.
void GiveBackLowLatency(int fd);

}  // namespace win32
