/*
 * Times TSysPlatformServer on record texts of 10, 1000 and 100000 entries. Reads cycle through the
 * 64 probe keys, and a separate run reads a key the record lacks. Writes set each probed entry to
 * "x" and clear the modified values once per cycle of probes. Each run reports its operations as a
 * per-second rate.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sysinfo/uNvSysInfoGW.h"

namespace {

// A record text of `count` entries, Key0=value0<S> onwards.
std::string RecordText(int64_t count) {
  std::string text;
  for (int64_t i = 0; i < count; ++i)
    text += "Key" + std::to_string(i) + "=value" + std::to_string(i) + "<S>\r\n";
  return text;
}

// 64 keys spread over the record, the last entry included, spelled in
// another case than stored.
std::vector<std::string> Probes(int64_t count) {
  std::vector<std::string> probes;
  for (int64_t i = 0; i < 64; ++i)
    probes.push_back("KEY" + std::to_string(count - 1 - i * count / 64));
  return probes;
}

void BM_ReadString(benchmark::State& state) {
  TSysPlatformServer record(RecordText(state.range(0)));
  auto probes = Probes(state.range(0));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(record.ReadString(probes[next]));
    // Wraps after 64, so every probe is asked in turn, the last entry included.
    next = (next + 1) % probes.size();
  }
  // kIsRate divides the iteration count by the elapsed time, giving lookups per second.
  state.counters["lookups"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadString)->Arg(10)->Arg(1000)->Arg(100000);

void BM_ReadAbsentKey(benchmark::State& state) {
  TSysPlatformServer record(RecordText(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(record.ReadString("NotThere"));
  state.counters["lookups"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAbsentKey)->Arg(10)->Arg(1000)->Arg(100000);

// A typed write replaces the entry in place: one lookup and one entry.
void BM_WriteString(benchmark::State& state) {
  TSysPlatformServer record(RecordText(state.range(0)));
  auto probes = Probes(state.range(0));
  size_t next = 0;
  for (auto _ : state) {
    record.WriteString(probes[next], "x");
    next = (next + 1) % probes.size();
    // Runs once the 64 probes wrap, so the clearing is paid once per 64 writes.
    if (next == 0) record.SetModifiedValues("");
  }
  state.counters["writes"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteString)->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace
