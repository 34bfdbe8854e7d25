// SPDX-License-Identifier: GPL-3.0-or-later
// detect-probe with people's names and custom terms over a reviewed fixture.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs `arguments[0]` with the arguments and gives what it printed on standard
// output; fails the test when it does not exit with 0.
std::string outputOf(const std::vector<std::string>& arguments) {
  // The child writes into pipeEnds[1] as its standard output and the parent reads pipeEnds[0]. If
  // pipe fails, the failure is recorded and the result is empty output.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // This line runs only when execv fails. _exit leaves at once with 127 and skips the exit-time
    // cleanup of the copied test process, so the status check below then fails the test.
    _exit(127);
  }
  // The parent closes its copy of the write end so that read returns end of file once the child
  // exits. Left open, the read loop would wait forever.
  close(pipeEnds[1]);
  std::string output;
  char buffer[4096];
  ssize_t count;
  while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(count));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arguments[0] << " failed";
  return output;
}

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A missing fixture is flagged, but the test goes on and compares against empty text.
  EXPECT_TRUE(file) << path;
  std::stringstream buffer;
  buffer << file.rdbuf();
  return buffer.str();
}

TEST(PersonNameDetectorGoldenTest, NamesAndTermsMatchTheReviewedOutput) {
  const std::string folder = VELQUIN_FIXTURES "/names/golden/";
  const std::string probe = VELQUIN_BUILD_DIR "/tests/tools/detect-probe/detect-probe";
  // The terms include letters outside ASCII, an accented a and an en dash. The whole output must
  // equal the reviewed JSON lines byte for byte.
  const std::string output = outputOf({probe, "--names", "--term", "Acme", "--term", "Progetto Fenice", "--term",
                                       "Citt\u00E0 Alta", "--term", "Rossi\u2013Bianchi",
                                       folder + "names-and-terms.txt"});
  EXPECT_EQ(output, fileText(folder + "names-and-terms.expected.jsonl"));
}

TEST(PersonNameDetectorGoldenTest, WithoutNamesOrTermsOnlyTheFixedDetectorsReport) {
  const std::string folder = VELQUIN_FIXTURES "/names/golden/";
  const std::string probe = VELQUIN_BUILD_DIR "/tests/tools/detect-probe/detect-probe";
  const std::string output = outputOf({probe, folder + "names-and-terms.txt"});
  // This runs the same fixture with no flags. No personName or customTerm key may appear, while
  // the iban key shows the fixed detectors still ran.
  EXPECT_EQ(output.find("personName"), std::string::npos);
  EXPECT_EQ(output.find("customTerm"), std::string::npos);
  EXPECT_NE(output.find("\"iban\""), std::string::npos);
}

}  // namespace
