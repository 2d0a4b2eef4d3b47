// For any bytes waiting at the far end, the receptions that follow take
// them all, in order, none twice, at most 100 at a time; each shows its
// count and its frame as code page 1252 text (up to a NUL: a C string).
#include <random>

#include "tests/system/window_fixture.h"

namespace {
class ReceivePropertyTest : public OpenPortTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(ReceivePropertyTest, ShowsWhatTheRulesGive) {
  std::mt19937 random(GetParam());
  const size_t length = random() % 151;
  std::string waiting;
  // Mostly printable, with NULs, CRs and high bytes mixed in.
  for (size_t i = 0; i < length; ++i) {
    const unsigned pick = random() % 20;
    waiting += pick == 0   ? '\0'
               : pick == 1 ? '\r'
               : pick < 6  ? static_cast<char>(0x80 + random() % 128)
                           : static_cast<char>(0x20 + random() % 95);
  }
  com1->Send(waiting);

  std::string taken;
  for (size_t round = 0; round <= length / 100; ++round) {
    SCOPED_TRACE("seed " + std::to_string(GetParam()) + ", " + std::to_string(length) + " bytes, reception " +
                 std::to_string(round + 1));
    as_operator::Click(form->Recepteur);
    const size_t count = std::stoul(Text(form->Nbre_car_lus));
    EXPECT_EQ(count, std::min<size_t>(length - taken.size(), 100));
    const std::string frame(reinterpret_cast<const char*>(form->State.line.Trame_recue()), count);
    taken += frame;
    EXPECT_EQ(Text(form->Chaine_recue),
              count == 0 ? "Pas de donnée reçue avant fin time out!!" : AnsiString(frame.c_str()).ToUtf8());
  }
  EXPECT_EQ(taken, waiting) << "the bytes waiting, each taken once, in order";
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReceivePropertyTest, ::testing::Range(1u, 13u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });
}  // namespace
