// `ravset2-cli live --record` against ravset2-sim on a pseudo-terminal, and `ravset2-cli log`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SimProcess.h"

namespace {

using ravset::testing::kBin;
using ravset::testing::Shell;

// Splits the output at newlines; a trailing newline adds no empty row, because getline fails at
// the end of input instead of returning one.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(CliLog, RecordsLiveDataAndPrintsItBack) {
  ravset::testing::SimProcess sim({});
  ASSERT_FALSE(sim.Path().empty());
  const std::string file = ::testing::TempDir() + "cli-log-ride.ignlog";
  std::filesystem::remove(file);
  // The messages go to stderr, the CSV alone to stdout.
  const auto live = Shell("(RAVSET2_CONNECT_SECONDS=20 " + kBin + "/ravset2-cli --port " +
                          sim.Path() + " live --csv --count 6 --record " + file + " 2>/dev/null)");
  ASSERT_EQ(live.status, 0) << live.out;
  const std::vector<std::string> shown = Lines(live.out);
  // Seven rows: the CSV header plus the six rows requested by --count 6.
  ASSERT_EQ(shown.size(), 7u) << live.out;

  const auto summary = Shell(kBin + "/ravset2-cli log " + file);
  ASSERT_EQ(summary.status, 0) << summary.out;
  // The four single records (settings, unit copy, view and status) make up the opening snapshot of
  // 4, and with the 6 live records they give the total of 10.
  for (const char* line : {"unit key: 105", "records: 10 (opening snapshot 4)", "  live: 6",
                           "  settings: 1", "  unit copy: 1", "  view: 1", "  status: 1"})
    EXPECT_NE(summary.out.find(line), std::string::npos) << line << "\n" << summary.out;

  const auto csv = Shell(kBin + "/ravset2-cli log " + file + " --csv");
  ASSERT_EQ(csv.status, 0);
  const std::vector<std::string> rows = Lines(csv.out);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], shown[0]) << "the columns of live --csv";
  // Starts at 1 because the header row was already compared above; each data row is compared from
  // its first comma on.
  for (size_t i = 1; i < rows.size(); ++i) {
    // Same values; the time is the record's own.
    EXPECT_EQ(rows[i].substr(rows[i].find(',')), shown[i].substr(shown[i].find(','))) << i;
  }

  // Cut by one byte: damaged, exit 2 with a message.
  const auto size = std::filesystem::file_size(file);
  // Dropping the last byte leaves the file one byte short, which log must report with exit status
  // 2 and the word damaged.
  std::filesystem::resize_file(file, size - 1);
  const auto damaged = Shell(kBin + "/ravset2-cli log " + file);
  EXPECT_EQ(damaged.status, 2);
  EXPECT_NE(damaged.out.find("damaged"), std::string::npos) << damaged.out;
  std::filesystem::remove(file);
}

TEST(CliLog, CtrlCSavesTheRecording) {
  ravset::testing::SimProcess sim({});
  ASSERT_FALSE(sim.Path().empty());
  const std::string file = ::testing::TempDir() + "cli-log-interrupted.ignlog";
  std::filesystem::remove(file);
  // timeout sends SIGINT after 6 seconds, and --preserve-status passes on the CLI's own exit
  // status, so 0 means it ended normally on the interrupt.
  const auto run = Shell("timeout --preserve-status -s INT 6 " + kBin + "/ravset2-cli --port " +
                         sim.Path() + " live --record " + file);
  EXPECT_EQ(run.status, 0) << run.out;
  const auto summary = Shell(kBin + "/ravset2-cli log " + file);
  ASSERT_EQ(summary.status, 0) << run.out << summary.out;
  // A "  live: 0" line would mean the interrupted run saved a recording with no live records.
  EXPECT_EQ(summary.out.find("  live: 0"), std::string::npos) << summary.out;
  std::filesystem::remove(file);
}

}  // namespace
