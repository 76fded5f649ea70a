// The area table's record sort against the plain exchange loop whose order
// it keeps, on records numbered at random with about two records per number.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "table/records.h"

namespace {

using zavin::table::RecordList;

RecordList Records(int n) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> number(1, n / 2 + 1);
  RecordList r;
  for (int i = 0; i < n; ++i) r.push_back(std::to_string(number(random)) + ",3000.00000000,4000.00000000,5000.00000000");
  return r;
}

void BM_SortTriangleRecords(benchmark::State& state) {
  const RecordList records = Records(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RecordList r = records;
    zavin::table::SortTriangleRecords(r);
    benchmark::DoNotOptimize(r.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortTriangleRecords)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();

// Keys parsed once, the exchanges on (key, place) pairs: the sort as it was.
void BM_PlainExchangeLoop(benchmark::State& state) {
  const RecordList records = Records(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const std::size_t n = records.size();
    std::vector<std::pair<int, std::size_t>> keyed(n);
    for (std::size_t i = 0; i < n; ++i) keyed[i] = {zavin::table::NumberKey(records[i]), i};
    for (std::size_t i = 0; i + 1 < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        if (keyed[j].first < keyed[i].first) std::swap(keyed[i], keyed[j]);
    benchmark::DoNotOptimize(keyed.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlainExchangeLoop)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
