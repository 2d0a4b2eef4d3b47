// "RECEPTEUR": one frame of at most 100 bytes within 5 s, shown with its
// count. The cases that must wait the full 5 s do so for real.
#include <chrono>
#include <thread>

#include "tests/system/window_fixture.h"

namespace {
using as_operator::Click;
using Clock = std::chrono::steady_clock;

constexpr char kNoData[] = "Pas de donnée reçue avant fin time out!!";

class ReceptionTest : public OpenPortTest {
 protected:
  // Clicks "RECEPTEUR" and says how long the reception took.
  double Receive() {
    const auto started = Clock::now();
    Click(form->Recepteur);
    return std::chrono::duration<double>(Clock::now() - started).count();
  }
  std::string Shown() { return Text(form->Chaine_recue); }
  std::string Count() { return Text(form->Nbre_car_lus); }
};

TEST_F(ReceptionTest, NothingArrivesShowsTheTimeOutAfterFiveSeconds) {
  const double took = Receive();
  EXPECT_GE(took, 4.9);
  EXPECT_EQ(Shown(), kNoData);
  EXPECT_EQ(Count(), "0");
  EXPECT_TRUE(messages.Messages().empty());
  for (TControl* shown :
       std::initializer_list<TControl*>{form->Trame_affichee, form->Chaine_recue, form->NBcarlus, form->Nbre_car_lus})
    EXPECT_TRUE(shown->Visible());
  EXPECT_FALSE(form->Chaine_a_emettre->Visible());
  EXPECT_FALSE(form->OK_emet_trame->Visible());
}

// A CR ends nothing: the read waits its full time and shows the CR.
TEST_F(ReceptionTest, AShortFrameWithItsReturnWaitsTheFullTime) {
  com1->Send("ABC\r");
  const double took = Receive();
  EXPECT_GE(took, 4.9);
  EXPECT_EQ(Shown(), "ABC\r");
  EXPECT_EQ(Count(), "4");
}

// 100 bytes end the read at once; 0xE0 shows as "à"; what lies beyond the
// 100th byte waits for the next reception, which then shows exactly it.
TEST_F(ReceptionTest, HundredBytesEndTheReadAndTheRestComesNext) {
  const std::string first = "\xE0" + std::string(99, 'x');
  com1->Send(first + std::string(50, 'y'));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_LT(Receive(), 1.0);
  EXPECT_EQ(Count(), "100");
  EXPECT_EQ(Shown(), "à" + std::string(99, 'x'));

  EXPECT_GE(Receive(), 4.9);
  EXPECT_EQ(Count(), "50");
  EXPECT_EQ(Shown(), std::string(50, 'y'));
}

TEST_F(ReceptionTest, FramesArrivingDuringTheReadStopAtTheHundredth) {
  std::thread far_end([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    com1->Send(std::string(60, 'a'));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    com1->Send(std::string(60, 'b'));
  });
  const double took = Receive();
  far_end.join();
  EXPECT_LT(took, 2.0);
  EXPECT_EQ(Count(), "100");
  EXPECT_EQ(Shown(), std::string(60, 'a') + std::string(40, 'b'));
}

TEST_F(ReceptionTest, ANulByteEndsTheTextButNotTheCount) {
  com1->Send(std::string("AB\0CD", 5));
  Receive();
  EXPECT_EQ(Shown(), "AB");
  EXPECT_EQ(Count(), "5");
}

// After the no-data text, a short frame shows nothing of it.
TEST_F(ReceptionTest, AShortFrameAfterNoDataShowsOnlyItsBytes) {
  Receive();
  ASSERT_EQ(Shown(), kNoData);
  com1->Send("12345");
  Receive();
  EXPECT_EQ(Shown(), "12345");
  EXPECT_EQ(Count(), "5");
}

// The far end goes away during the read: it ends at once and says so,
// instead of claiming that no data came.
TEST_F(ReceptionTest, AFarEndThatHangsUpEndsTheReadAndIsReported) {
  std::thread far_end([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    com1->HangUp();
  });
  const double took = Receive();
  far_end.join();
  EXPECT_LT(took, 2.0);
  EXPECT_EQ(Count(), "0");
  EXPECT_NE(Shown(), kNoData);
  EXPECT_NE(Shown().find("COM1"), std::string::npos) << Shown();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("ne répond plus"), std::string::npos) << messages.Messages()[0];
}
}  // namespace
