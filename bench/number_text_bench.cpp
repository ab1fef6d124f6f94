// The printed form of singles against the library's own conversions to
// seven significant digits and to the shortest form, on the same values.

#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "fields/number_text.hpp"

namespace {

// A fixed mix: small integers, short decimal fractions, and bit patterns
// spread over every exponent, denormals included.
std::vector<float> sample_values() {
  // A fixed seed makes the generator give the same sequence on every run, so timings from separate
  // runs cover the same values.
  std::mt19937 random(12345);
  std::vector<float> values;
  while (values.size() < 4096) {
    // The kind follows the count stored so far, not the number of draws: a rejected bit pattern
    // leaves the size as it was, and the next pass draws another pattern for the same slot. With
    // 4096 values that makes 1366 integers and 1365 of each other kind.
    switch (values.size() % 3) {
      case 0:
        values.push_back(static_cast<float>(random() % 100'000));
        break;
      case 1:
        // Up to three decimals below 1000: a draw of 123456 becomes about 123.456.
        values.push_back(static_cast<float>(random() % 1'000'000) / 1000.0f);
        break;
      default: {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // Patterns with all exponent bits set are infinities or NaNs and are dropped here.
        if (std::isfinite(value)) values.push_back(value);
      }
    }
  }
  return values;
}

const std::vector<float>& values() {
  static const std::vector<float> sample = sample_values();
  return sample;
}

void BM_PrintedForm(benchmark::State& state) {
  for (auto _ : state) {
    for (const float value : values()) {
      // The string is made and destroyed inside the loop, so that cost is part of the measured
      // time; the rivals below write into a stack buffer instead.
      std::string text = vornel::fields::printed_form(value);
      benchmark::DoNotOptimize(text);
    }
  }
  // One iteration converts the whole sample, so multiplying by its size turns the rate into
  // numbers per second.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values().size()));
}
BENCHMARK(BM_PrintedForm);

void BM_SnprintfSevenDigits(benchmark::State& state) {
  char text[32];
  for (auto _ : state) {
    for (const float value : values()) {
      std::snprintf(text, sizeof text, "%.7G", value);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values().size()));
}
BENCHMARK(BM_SnprintfSevenDigits);

void BM_ToCharsShortest(benchmark::State& state) {
  char text[32];
  for (auto _ : state) {
    for (const float value : values()) {
      // Without a format or precision, to_chars writes the fewest digits that read back as the
      // same float, and no terminating NUL; the end is known only from result.ptr.
      const auto result = std::to_chars(text, text + sizeof text, value);
      benchmark::DoNotOptimize(result.ptr);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values().size()));
}
BENCHMARK(BM_ToCharsShortest);

void BM_ToCharsSevenDigits(benchmark::State& state) {
  char text[32];
  for (auto _ : state) {
    for (const float value : values()) {
      // General format with precision 7 picks fixed or scientific notation as %.7g does, so the
      // exponent letter is a small e, unlike the %.7G above.
      const auto result =
          std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
      benchmark::DoNotOptimize(result.ptr);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values().size()));
}
BENCHMARK(BM_ToCharsSevenDigits);

}  // namespace
