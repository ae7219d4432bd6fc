// A legal but extreme curve (a coefficient of -100) shifts cycles by many periods, so
// chirps fall due in the past and the real-time loop never sleeps. The run must still
// show time passing and end at the first Esc.
#include <gtest/gtest.h>

#include <string>

#include "png_reader.hpp"
#include "run_program.hpp"

namespace zirp::e2e {
namespace {

TEST(SteepCurve, PlaneRunStaysResponsive) {
  const std::string root = scratchDir("steep_curve");
  std::string keys = "O";
  for (int i = 0; i < 8; ++i) keys += "<Down>";  // the third coefficient above the jump
  for (int i = 0; i < 10; ++i) keys += "<Bksp>";
  keys += "-100<Enter>";
  // 196 individuals; Up wraps to the last field, where Space chooses eight neighbours.
  keys += "F<Bksp><Bksp><Bksp><Bksp>196<Up><Space><text form.txt><Enter>";
  keys += "<wait 2000><shot a.png><wait 2000><shot b.png><Esc><shot menu.png>X";
  const RunResult result = runProgram({"--headless", "--seed", "3", "--keys", keys},
                                      RunOptions{root + "/run", false, {}, {}});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string form = readFile(root + "/run/form.txt");
  EXPECT_NE(form.find("196"), std::string::npos) << form;
  EXPECT_NE(form.find("acht"), std::string::npos) << form;
  // Two seconds later the screen has moved on (its clock at least), and one Esc was
  // enough to be back in the menu: the next picture is of the text screen (640 x 400),
  // not of the run's graphics (640 x 480).
  EXPECT_NE(readFile(root + "/run/a.png"), readFile(root + "/run/b.png"));
  EXPECT_EQ(testing::readPng(root + "/run/b.png").height, 480);
  EXPECT_EQ(testing::readPng(root + "/run/menu.png").height, 400);
}

}  // namespace
}  // namespace zirp::e2e
