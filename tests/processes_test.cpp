#include "runs/processes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// A command that ends the batch has those still running asked to end and those not yet started
// left out; where none does, every command runs.
TEST(Processes, ABatchEndsWhereAnEndSaysSo) {
  std::vector<processes::finished> all = processes::run_all_until(
      {{{"true"}, "", "", "", {}}, {{"false"}, "", "", "", {}}, {{"true"}, "", "", "", {}}}, 2,
      [](std::size_t, const processes::finished&) { return false; });
  EXPECT_TRUE(all[0].ran);
  EXPECT_EQ(all[1].why, "exited with status 1");
  EXPECT_TRUE(all[2].ran) << all[2].why;

  std::vector<processes::finished> ended = processes::run_all_until(
      {{{"false"}, "", "", "", {}}, {{"sleep", "30"}, "", "", "", {}}, {{"true"}, "", "", "", {}}}, 2,
      [](std::size_t index, const processes::finished& f) { return index == 0 && !f.ran; });
  EXPECT_FALSE(ended[0].ran);
  EXPECT_EQ(ended[1].why, "killed by signal 15");
  EXPECT_LT(ended[1].seconds, 30);
  EXPECT_EQ(ended[2].why, "not started: the batch was ended");
}

// A command with a first program runs it first, in its slot, and itself only where that ended
// well; its standard error may go apart from its output.
TEST(Processes, AFirstProgramRunsBeforeItsCommandAndAFailureStopsIt) {
  std::string folder = test_support::temporary_path("first-program");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  auto in = [&](const std::string& name) { return folder + "/" + name; };
  processes::command two{{"sh", "-c", "cat made; echo apart >&2"}, folder, in("out"), "", {}};
  two.first = {"sh", "-c", "echo made > made; echo first said"};
  two.first_output = in("first.log");
  two.error_output = in("errors");
  processes::command failing{{"sh", "-c", "echo ran > ran"}, folder, in("failing.out"), "", {}};
  failing.first = {"sh", "-c", "echo no; exit 3"};
  std::vector<processes::finished> ended = processes::run_all({two, failing}, 1);
  EXPECT_TRUE(ended[0].ran) << ended[0].why;
  EXPECT_EQ(test_support::file_contents(in("out")), "made\n");
  EXPECT_EQ(test_support::file_contents(in("errors")), "apart\n");
  EXPECT_EQ(test_support::file_contents(in("first.log")), "first said\n");
  EXPECT_FALSE(ended[1].ran);
  EXPECT_EQ(ended[1].why, "exited with status 3");
  EXPECT_FALSE(std::filesystem::exists(in("ran")));
  EXPECT_EQ(test_support::file_contents(in("failing.out")), "no\n");
  std::filesystem::remove_all(folder);
}

// A batch keeps at most `jobs` slots busy at once, a command counted by the slots it takes (a
// generator with its graphviz runs); one wider than `jobs` runs alone.
TEST(Processes, ABatchKeepsNoMoreSlotsBusyThanItsJobs) {
  std::string log = test_support::temporary_path("slots.log");
  std::remove(log.c_str());
  auto taking = [&](int slots) {
    std::string n = std::to_string(slots);
    processes::command c{{"sh", "-c", "echo +" + n + " >> '" + log + "'; sleep 0.3; echo -" + n + " >> '" + log + "'"},
                         "", "", "", {}};
    c.slots = slots;
    return c;
  };
  std::vector<processes::finished> all =
      processes::run_all({taking(2), taking(1), taking(1), taking(5), taking(2), taking(1)}, 3);
  for (const processes::finished& f : all) EXPECT_TRUE(f.ran) << f.why;
  int busy = 0, most = 0, beside_the_wide = 0;
  bool wide_running = false;
  for (const std::string& line : test_support::lines_of(test_support::file_contents(log))) {
    int slots = std::stoi(line.substr(1));
    busy += line[0] == '+' ? slots : -slots;
    if (slots == 5) wide_running = line[0] == '+';
    else if (wide_running && line[0] == '+') ++beside_the_wide;
    if (slots != 5) most = std::max(most, busy);
  }
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(most, 3);
  EXPECT_EQ(beside_the_wide, 0);
  std::remove(log.c_str());
}

// Commands each expected to take more than half the memory the machine has run one at a time,
// whatever the jobs; those expected to take little run beside one another.
TEST(Processes, NoCommandStartsPastTheMemoryTheMachineHas) {
  long available = processes::memory_available_kib();
  if (available <= 0) GTEST_SKIP() << "the machine does not say how much memory it has";
  std::string log = test_support::temporary_path("memory.log");
  auto expecting = [&](long kib) {
    processes::command c{{"sh", "-c", "echo + >> '" + log + "'; sleep 0.3; echo - >> '" + log + "'"}, "", "", "", {}};
    c.memory_kib = kib;
    return c;
  };
  auto most_at_once = [&](long kib) {
    std::remove(log.c_str());
    std::vector<processes::finished> all = processes::run_all({expecting(kib), expecting(kib), expecting(kib)}, 3);
    for (const processes::finished& f : all) EXPECT_TRUE(f.ran) << f.why;
    int running = 0, most = 0;
    for (const std::string& line : test_support::lines_of(test_support::file_contents(log)))
      most = std::max(most, running += line == "+" ? 1 : -1);
    std::remove(log.c_str());
    return most;
  };
  EXPECT_EQ(most_at_once(available / 10 * 6), 1);
  EXPECT_EQ(most_at_once(1024), 3);
}

// What `more` gives follows the first commands: prepared once they have started, given the slots
// they leave, or before them and given all where they leave none. A batch run inside it (a
// probe) waits for its own children alone, so the outer batch still sees each of its own end.
TEST(Processes, CommandsGivenLaterArePreparedWhileTheFirstRunAndABatchInsideTakesNoneOfTheirEnds) {
  std::string folder = test_support::temporary_path("later");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::string started = folder + "/started";
  auto run = [&](int jobs, bool first_running) {
    std::filesystem::remove(started);
    int given = 0;
    auto more = [&](int free) {
      given = free;
      // The first command writes its mark at once and ends.
      bool seen = false;
      for (int tick = 0; tick < 40 && !(seen = std::filesystem::exists(started)); ++tick)
        processes::run_all({{{"sleep", "0.05"}, "", "", "", {}}}, free);
      EXPECT_EQ(seen, first_running);
      std::vector<processes::finished> probe = processes::run_all({{{"sleep", "0.2"}, "", "", "", {}}}, free);
      EXPECT_TRUE(probe[0].ran) << probe[0].why;
      return std::vector<processes::command>{{{"true"}, "", "", "", {}}};
    };
    std::vector<std::size_t> ends;
    std::vector<processes::finished> all = processes::run_all(
        {{{"touch", started}, "", "", "", {}}, {{"sleep", "0.1"}, "", "", "", {}}}, more, jobs, {},
        [&](std::size_t index, const processes::finished&) { ends.push_back(index); });
    EXPECT_EQ(all.size(), 3u);
    for (const processes::finished& f : all) EXPECT_TRUE(f.ran) << f.why;
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::size_t>{0, 1, 2}));
    return given;
  };
  EXPECT_EQ(run(3, true), 1);
  EXPECT_EQ(run(2, false), 2);
  std::filesystem::remove_all(folder);
}

}  // namespace
