// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The renderings, the whole main routine against the in-memory screen, and
// the argument walk over long lists of switches.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/startup.h"
#include "convert/convert.h"
#include "fake_winapi.h"
#include "front/front.h"
#include "program_state.h"

namespace {

std::vector<std::int32_t> SomeValues() {
  std::mt19937 random(6);
  std::vector<std::int32_t> values = {0, 1, -1, 255, INT32_MIN, INT32_MAX};
  while (values.size() < 256) values.push_back(static_cast<std::int32_t>(random()));
  return values;
}

template <ShortText (*Render)(std::int32_t)>
void BM_Render(benchmark::State& state) {
  const std::vector<std::int32_t> values = SomeValues();
  for (auto _ : state) {
    for (std::int32_t v : values) benchmark::DoNotOptimize(Render(v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_Render<BinaryText>)->Name("Render/BinaryText");
BENCHMARK(BM_Render<OctalText>)->Name("Render/OctalText");
BENCHMARK(BM_Render<DecimalText>)->Name("Render/DecimalText");
BENCHMARK(BM_Render<HexText>)->Name("Render/HexText");

// A console of 80 by 25 cells, as the program finds it at start-up.
void ResetScreen() {
  fake::Reset(80, 25);
  ResetProgramState(fake::kStandardOutput);
}

// One whole run per iteration, from the top of a blank screen: the lines
// fit, so nothing scrolls.
void BM_RunMain(benchmark::State& state, const char* tail) {
  ResetScreen();
  CommandTail = tail;
  for (auto _ : state) {
    fake::SetCursor(0, 0);
    benchmark::DoNotOptimize(RunMain());
    fake::ClearCalls();  // the fake's call log would otherwise grow without bound
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_RunMain, report, "/h ff")->Name("RunMain/report_h_ff");
BENCHMARK_CAPTURE(BM_RunMain, negative, "-2147483648")->Name("RunMain/report_negative");
BENCHMARK_CAPTURE(BM_RunMain, help, "")->Name("RunMain/help");
BENCHMARK_CAPTURE(BM_RunMain, silent, "/b /h")->Name("RunMain/silent");

// The same report with the cursor on the last row, as in a console that has
// filled up: every line also scrolls the in-memory screen (whose scroll
// copies the whole buffer).
void BM_RunMainScrolling(benchmark::State& state) {
  ResetScreen();
  CommandTail = "/h ff";
  for (auto _ : state) {
    fake::SetCursor(0, 24);
    benchmark::DoNotOptimize(RunMain());
    fake::ClearCalls();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunMainScrolling)->Name("RunMain/report_h_ff_scrolling");

std::string Switches(std::int64_t bytes) {
  std::string tail;
  tail.reserve(static_cast<std::size_t>(bytes));
  while (tail.size() + 3 <= static_cast<std::size_t>(bytes)) tail += "/b ";
  return tail;
}

// "/b /b /b ...": silent, every argument a switch. Half, one and two
// megabytes, so that the fitted complexity shows the walk is linear.
void BM_ArgumentWalk(benchmark::State& state) {
  ResetScreen();
  const std::string tail = Switches(state.range(0));
  CommandTail = tail;
  for (auto _ : state) benchmark::DoNotOptimize(RunMain());
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ArgumentWalk)
    ->Name("ArgumentWalk/switches")
    ->Arg(512 << 10)
    ->Arg(1 << 20)
    ->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The program's whole own work on such a command line: start-up cuts the
// tail from the command line, RunMain walks it, shutdown ends the process
// (which the in-memory fake reports by throwing).
void BM_ProcessOnSwitches(benchmark::State& state) {
  const std::string command_line = "vorka " + Switches(state.range(0));
  for (auto _ : state) {
    ResetScreen();
    fake::SetCommandLine(command_line);
    try {
      ProcessEntry();
    } catch (const fake::ProcessExited& exited) {
      benchmark::DoNotOptimize(exited.code);
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProcessOnSwitches)
    ->Name("ProcessEntry/switches")
    ->Arg(512 << 10)
    ->Arg(1 << 20)
    ->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
