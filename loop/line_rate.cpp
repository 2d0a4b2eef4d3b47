/*
 * Compares a measured rate with the one the settings imply and, when they differ, looks for the
 * plainest cause. JudgeRate tries in turn the rate asked, another number of bits per character at
 * the same speed, then another standard speed with the same format. The order decides the message,
 * since one rate can fit several causes. A rate too fast for a line is reported as not measurable,
 * not as a fault.
 */
#include "loop/line_rate.h"

#include <cmath>
#include <initializer_list>

namespace {

// The tolerance is a share of the target: for 960 characters per second, 940.8 to 979.2 pass.
bool Near(double value, double target) { return std::fabs(value - target) <= target * kRateTolerance; }

std::string BitsText(unsigned measured, unsigned expected) {
  return std::to_string(measured) + " bits par caractère au lieu de " + std::to_string(expected);
}

// The bits one character took, when the speed held and the framing did not.
std::string FramingText(unsigned measured, const Combination& asked) {
  const unsigned expected = asked.BitsPerCharacter();
  const bool parity = asked.parity != NOPARITY;
  const bool two_stops = asked.stop == TWOSTOPBITS;
  // These cases are read in order, each relying on those above having returned. With 8E1, 11 bits
  // are expected, and 10 measured means the parity bit is missing.
  if (measured + 1 == expected && parity && !two_stops) return "la parité semble ignorée : " + BitsText(measured, expected);
  if (measured + 1 == expected && two_stops && !parity)
    return "le second bit de stop semble ignoré : " + BitsText(measured, expected);
  if (measured + 1 == expected && two_stops && parity)
    return "la parité ou le second bit de stop semble ignoré : " + BitsText(measured, expected);
  if (measured + 2 == expected && two_stops && parity)
    return "la parité et le second bit de stop semblent ignorés : " + BitsText(measured, expected);
  // Parity and two stop bits were dealt with above, so only 8N1 gets here: 9 bits instead of 10.
  if (measured + 1 == expected && asked.data == 8)
    return "le huitième bit de données semble ignoré : " + BitsText(measured, expected);
  if (measured == expected + 1 && !parity) return "une parité semble ajoutée : " + BitsText(measured, expected);
  // Only formats with parity and one stop bit are left for this line.
  if (measured == expected + 1 && !two_stops)
    return "un second bit de stop semble ajouté : " + BitsText(measured, expected);
  return "le format de caractère n'est pas celui demandé : " + BitsText(measured, expected);
}

}  // namespace

RateJudgement JudgeRate(double measured, const Combination& combination) {
  const double expected = combination.CharactersPerSecond();
  const unsigned bits = combination.BitsPerCharacter();
  // Written as a negation so that NaN is refused along with zero, before the division by measured
  // below.
  if (!(measured > 0)) return {RateJudgement::kNotMeasurable, "trop peu d'octets sont revenus pour le mesurer"};
  if (Near(measured, expected)) return {RateJudgement::kHeld, {}};
  const double line_baud = measured * bits;
  const RateJudgement unpaced{
      RateJudgement::kNotMeasurable,
      "les octets reviennent bien plus vite qu'une ligne ne les porterait (comme sur un pseudo-terminal ou un "
      "émulateur) : la vitesse et le format réellement appliqués ne se jugent pas ici"};
  if (line_baud > kFastestLineBaud) return unpaced;
  // The speed held and a character took another number of bits.
  const double bits_taken = combination.baud / measured;
  const double whole = std::round(bits_taken);
  // Example: 9600 8E1 asks for 11 bits, 960 characters per second come back, and 9600 / 960 = 10
  // bits were taken. The Near test turns away rates that fall between two whole numbers.
  if (whole >= 7 && whole <= 13 && static_cast<unsigned>(whole) != bits && Near(bits_taken, whole))
    return {RateJudgement::kWrong, FramingText(static_cast<unsigned>(whole), combination)};
  // Another speed, with the format asked.
  for (double speed : {110.0, 300.0, 600.0, 1200.0, 2400.0, 4800.0, 9600.0, 14400.0, 19200.0, 38400.0, 57600.0,
                       115200.0, 230400.0, 460800.0, 921600.0}) {
    // Example: 9600 8N1 asked, 480 characters per second measured. That would be 20 bits per
    // character, out of range above, but 480 × 10 is 4800 bauds.
    if (Near(line_baud, speed))
      return {RateJudgement::kWrong, "la vitesse mesurée est de " + std::to_string(static_cast<long>(speed)) +
                                         " bauds, pas " + std::to_string(combination.baud)};
  }
  // Only after the standard speeds, so that a port really running at one of them is still called
  // wrong.
  if (measured > expected * kFarFaster) return unpaced;
  return {RateJudgement::kWrong, "la vitesse mesurée est d'environ " + std::to_string(std::lround(line_baud)) +
                                     " bauds, pas " + std::to_string(combination.baud)};
}
