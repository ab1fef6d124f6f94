// The decimal conversion against the C library's strtod and std::from_chars,
// on the same few thousand texts.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fields/text_number.hpp"

namespace {

// Whole numbers, short decimals, full-length mantissas with exponents across
// the double range, and small fractions, in a fixed mix.
std::vector<std::string> make_texts() {
  // The seed repeats the texts from run to run of one build. Another standard library may give
  // others, since the language leaves the distribution's algorithm open.
  std::mt19937_64 random(42);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // The first digit is 1 to 9, so every digit counts as significant: digits(3) may give 407 but
  // never 047.
  auto digits = [&](int count) {
    std::string s(1, static_cast<char>('1' + pick(0, 8)));
    while (static_cast<int>(s.size()) < count) s += static_cast<char>('0' + pick(0, 9));
    return s;
  };
  std::vector<std::string> texts;
  for (int i = 0; i < 4096; ++i) {
    // One text in four, on average, is negative.
    std::string sign = pick(0, 3) == 0 ? "-" : "";
    // Going round by index gives each of the four shapes exactly 1024 texts.
    switch (i % 4) {
      case 0:
        texts.push_back(sign + digits(pick(1, 6)));
        break;
      case 1:
        texts.push_back(sign + digits(pick(1, 4)) + "." + digits(pick(1, 4)));
        break;
      case 2:
        // One digit before the point and 10 to 17 after it make 11 to 18 significant digits.
        // Exponents within 300 either way keep each value a normal double, so no text overflows or
        // underflows.
        texts.push_back(sign + digits(1) + "." + digits(pick(10, 17)) + "E" +
                        std::to_string(pick(-300, 300)));
        break;
      default:
        // The values run from 0.0001 up to just below 0.001.
        texts.push_back(sign + "0.000" + digits(pick(1, 8)));
        break;
    }
  }
  return texts;
}

const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = make_texts();
  return all;
}

void BM_NumberValue(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& t : texts()) benchmark::DoNotOptimize(vornel::fields::number_value(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts().size()));
}
BENCHMARK(BM_NumberValue);

void BM_Strtod(benchmark::State& state) {
  for (auto _ : state) {
    // strtod takes no length and needs the terminating NUL that c_str() supplies.
    for (const std::string& t : texts()) benchmark::DoNotOptimize(std::strtod(t.c_str(), nullptr));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts().size()));
}
BENCHMARK(BM_Strtod);

void BM_FromChars(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& t : texts()) {
      double value = 0;
      // from_chars works on a bounded range and accepts a leading minus but no plus, which the
      // texts never carry. Its default general format reads both the plain and the E forms.
      std::from_chars(t.data(), t.data() + t.size(), value);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts().size()));
}
BENCHMARK(BM_FromChars);

}  // namespace
