// The modem input lines, once: how the platform, the kernel and the
// operator name each, and what its state means. The layer maps its bits
// and counters through this table, the window and the speech take their
// words from it, the tests walk it.
#pragma once

#include <linux/serial.h>
#include <sys/ioctl.h>

#include "win32/win32.h"

namespace win32 {

struct ModemLine {
  const char* name;                           // "DSR", as the operator reads it
  DWORD status_bit;                           // GetCommModemStatus: MS_DSR_ON
  DWORD event;                                // WaitCommEvent: EV_DSR
  int kernel_bit;                             // TIOCMGET, TIOCMIWAIT: TIOCM_DSR
  int serial_icounter_struct::*kernel_count;  // TIOCGICOUNT's counter
  DWORD ModemLineCounts::*changes;            // GetCommModemStatus's count
  bool told_when_it_changes;                  // a change is said to the operator
  const char* present;                        // what it means when present (UTF-8)
  const char* absent;                         // and when absent
};

// In the order the operator hears them.
inline constexpr ModemLine kModemLines[] = {
    {"DSR", MS_DSR_ON, EV_DSR, TIOCM_DSR, &serial_icounter_struct::dsr, &ModemLineCounts::dsr, true,
     "l'équipement se dit prêt", "l'équipement ne se dit plus prêt"},
    {"CTS", MS_CTS_ON, EV_CTS, TIOCM_CTS, &serial_icounter_struct::cts, &ModemLineCounts::cts, false,
     "l'équipement accepte des données", "l'équipement n'accepte plus de données"},
    {"DCD", MS_RLSD_ON, EV_RLSD, TIOCM_CD, &serial_icounter_struct::dcd, &ModemLineCounts::rlsd, true,
     "la liaison avec l'équipement distant est établie", "la liaison avec l'équipement distant est coupée"},
    {"RI", MS_RING_ON, EV_RING, TIOCM_RI, &serial_icounter_struct::rng, &ModemLineCounts::ring, false,
     "une sonnerie arrive", "aucune sonnerie"},
};

// Every line's event, for a mask that follows them all.
inline constexpr DWORD kModemLineEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING;

}  // namespace win32
