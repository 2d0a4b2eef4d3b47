// Ctrl+C (SIGINT), SIGTERM and SIGHUP end a run cleanly: they only raise a
// flag, which every wait of the run looks at within a tenth of a second,
// and the port is put back as it was found before the program ends.
#pragma once

// Takes the three signals from here on; a closed output (SIGPIPE) ends
// nothing.
void CatchInterruptions();

// Whether one came.
bool Interrupted();

// Which one, to end with it once the port is put back; 0 when none.
int InterruptingSignal();
