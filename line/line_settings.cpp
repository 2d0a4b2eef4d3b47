/*
 * Turns the index selected in a group into a pointer to an entry of a constant table, through one
 * bounds-checked lookup. A flow-control entry carries a function that writes its own fields into
 * the block and leaves the rest.
 */
#include "line/line_settings.h"

namespace {

template <class T, std::size_t N>
const T* Choice(const T (&table)[N], int index) {
  // With the two data_bits, index 1 gives 8, while 2 and -1 give nullptr.
  return index >= 0 && static_cast<std::size_t>(index) < N ? &table[index] : nullptr;
}

const unsigned port_numbers[] = {kFirstPort, kFirstPort + 1, kFirstPort + 2, kLastPort};
// The table above names its ports one by one, so a wider range must stop the build.
static_assert(kLastPort == kFirstPort + 3, "the window offers four ports");

const DWORD speeds[] = {CBR_9600, CBR_4800, CBR_2400, CBR_1200};
const ParityChoice parities[] = {{NOPARITY, "N"}, {EVENPARITY, "P"}, {ODDPARITY, "I"}};
const BYTE data_bits[] = {7, 8};
const BYTE stop_bits[] = {ONESTOPBIT, TWOSTOPBITS};

// "RTS/CTS et DTR/DSR" raises the lines rather than asking for a handshake.
const FlowControl flow_controls[] = {
    {"AUCUN PROTOCOLE",
     [](DCB& dcb) {
       dcb.fDtrControl = DTR_CONTROL_DISABLE;
       dcb.fRtsControl = RTS_CONTROL_DISABLE;
     }},
    {"RTS/CTS et DTR/DSR",
     [](DCB& dcb) {
       dcb.fDtrControl = DTR_CONTROL_ENABLE;
       dcb.fRtsControl = RTS_CONTROL_ENABLE;
     }},
    {"Xon / Xoff",
     [](DCB& dcb) {
       // The DTR and RTS controls keep what the block already held.
       dcb.fOutX = 1;
       dcb.fInX = 1;
     }},
};

}  // namespace

const unsigned* PortNumberAt(int index) { return Choice(port_numbers, index); }
const DWORD* SpeedAt(int index) { return Choice(speeds, index); }
const ParityChoice* ParityAt(int index) { return Choice(parities, index); }
const BYTE* DataBitsAt(int index) { return Choice(data_bits, index); }
const BYTE* StopBitsAt(int index) { return Choice(stop_bits, index); }
// TWOSTOPBITS is 2 but ONESTOPBIT is 0, so the code cannot be printed as it is.
const char* StopBitsShown(BYTE code) { return code == TWOSTOPBITS ? "2" : "1"; }
const FlowControl* FlowControlAt(int index) { return Choice(flow_controls, index); }
