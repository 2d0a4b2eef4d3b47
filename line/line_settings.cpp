#include "line/line_settings.h"

namespace {

template <class T, std::size_t N>
const T* Choice(const T (&table)[N], int index) {
  return index >= 0 && static_cast<std::size_t>(index) < N ? &table[index] : nullptr;
}

const unsigned port_numbers[] = {kFirstPort, kFirstPort + 1, kFirstPort + 2, kLastPort};
static_assert(kLastPort == kFirstPort + 3, "the window offers four ports");

const DWORD speeds[] = {CBR_9600, CBR_4800, CBR_2400, CBR_1200};
const ParityChoice parities[] = {
    {NOPARITY, "N", "sans parité"}, {EVENPARITY, "P", "parité paire"}, {ODDPARITY, "I", "parité impaire"}};
const BYTE data_bits[] = {7, 8};
const StopBitsChoice stop_bits[] = {{ONESTOPBIT, "1", "1 bit de stop"}, {TWOSTOPBITS, "2", "2 bits de stop"}};

template <class T, std::size_t N>
const T* RowOf(const T (&table)[N], BYTE code) {
  for (const T& row : table)
    if (row.code == code) return &row;
  return nullptr;
}

// "RTS/CTS et DTR/DSR" raises the lines rather than asking for a handshake.
const FlowControl flow_controls[] = {
    {"AUCUN PROTOCOLE", "sans contrôle de flux",
     [](DCB& dcb) {
       dcb.fDtrControl = DTR_CONTROL_DISABLE;
       dcb.fRtsControl = RTS_CONTROL_DISABLE;
     }},
    {"RTS/CTS et DTR/DSR", "contrôle de flux RTS/CTS et DTR/DSR",
     [](DCB& dcb) {
       dcb.fDtrControl = DTR_CONTROL_ENABLE;
       dcb.fRtsControl = RTS_CONTROL_ENABLE;
     }},
    {"Xon / Xoff", "contrôle de flux XON/XOFF",
     [](DCB& dcb) {
       dcb.fOutX = 1;
       dcb.fInX = 1;
     }},
};

}  // namespace

const unsigned* PortNumberAt(int index) { return Choice(port_numbers, index); }
const DWORD* SpeedAt(int index) { return Choice(speeds, index); }
const ParityChoice* ParityAt(int index) { return Choice(parities, index); }
const ParityChoice* ParityOf(BYTE code) { return RowOf(parities, code); }
const BYTE* DataBitsAt(int index) { return Choice(data_bits, index); }
const StopBitsChoice* StopBitsAt(int index) { return Choice(stop_bits, index); }
const StopBitsChoice* StopBitsOf(BYTE code) { return RowOf(stop_bits, code); }
const char* StopBitsShown(BYTE code) {
  const StopBitsChoice* row = StopBitsOf(code);
  return row != nullptr ? row->shown : "1";
}
const FlowControl* FlowControlAt(int index) { return Choice(flow_controls, index); }
