// For any bytes waiting at the far end, the reception shows exactly what
// the rules give: the count of bytes taken, the text up to the first NUL in
// code page 1252, and what was not taken comes at the next reception.
#include <random>

#include "tests/system/window_fixture.h"

namespace {
class ReceivePropertyTest : public OpenPortTest, public ::testing::WithParamInterface<unsigned> {};

// What the window must show for the bytes that one reception took.
std::pair<std::string, std::string> Expected(const std::string& taken) {
  if (taken.empty()) return {"Pas de donnée reçue avant fin time out!!", "0"};
  return {AnsiString(taken.c_str()).ToUtf8(), std::to_string(taken.size())};
}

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

  std::string rest = waiting;
  do {
    const std::string taken = rest.substr(0, 100);
    rest = rest.substr(taken.size());
    as_operator::Click(form->Recepteur);
    const auto [text, count] = Expected(taken);
    EXPECT_EQ(Text(form->Chaine_recue), text) << "seed " << GetParam() << ", " << length << " bytes";
    EXPECT_EQ(Text(form->Nbre_car_lus), count);
  } while (!rest.empty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReceivePropertyTest, ::testing::Range(1u, 13u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });
}  // namespace
