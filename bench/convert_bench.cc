// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Reading number texts: NumberFromText followed by ValueFromNumber against
// the C library's strtold and std::from_chars, on the same corpora. Every
// iteration reads a whole corpus; items are texts, so items_per_second gives
// the time per text, and bench/report.py puts the paths side by side.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "convert/convert.h"

namespace {

// The same numbers in two spellings: ours ("&Hff") and the C library's ("0xff").
struct Corpus {
  std::vector<std::string> vorka_texts;
  std::vector<std::string> c_texts;        // for strtold
  std::vector<std::string> from_chars_texts;  // hexadecimal without "0x"
  std::size_t bytes = 0;
};

constexpr int kCorpusSize = 256;

std::string RandomDigits(std::mt19937_64& random, int count, bool nonzero_first) {
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> first_digit(1, 9);
  std::string digits;
  digits.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    digits += static_cast<char>('0' + (i == 0 && nonzero_first ? first_digit(random) : digit(random)));
  }
  return digits;
}

void AddSame(Corpus& corpus, const std::string& text) {
  corpus.vorka_texts.push_back(text);
  corpus.c_texts.push_back(text);
  corpus.from_chars_texts.push_back(text);
  corpus.bytes += text.size();
}

// "255", "-5", "3.5", "42": one to six digits, now and then a sign or a point.
Corpus ShortDecimals() {
  std::mt19937_64 random(1);
  std::uniform_int_distribution<int> length(1, 6);
  std::uniform_int_distribution<int> shape(0, 3);
  Corpus corpus;
  for (int i = 0; i < kCorpusSize; ++i) {
    std::string text = RandomDigits(random, length(random), true);
    switch (shape(random)) {
      case 0: text.insert(0, 1, '-'); break;
      case 1: text += ".5"; break;
      default: break;
    }
    AddSame(corpus, text);
  }
  return corpus;
}

// "1234567890.123456789E-123": 18 to 25 significant digits around a point,
// and an exponent of up to three digits with its sign.
Corpus LongDecimalsWithExponents() {
  std::mt19937_64 random(2);
  std::uniform_int_distribution<int> length(18, 25);
  std::uniform_int_distribution<int> exponent(-999, 999);
  Corpus corpus;
  for (int i = 0; i < kCorpusSize; ++i) {
    std::string digits = RandomDigits(random, length(random), true);
    const std::size_t point = digits.size() / 2;
    std::string text = digits.substr(0, point) + "." + digits.substr(point) + "E" +
                       std::to_string(exponent(random));
    AddSame(corpus, text);
  }
  return corpus;
}

std::string RandomHexDigits(std::mt19937_64& random, int count) {
  static constexpr char kHexDigits[] = "0123456789abcdefABCDEF";
  std::uniform_int_distribution<int> pick(0, 21);
  std::string digits;
  for (int i = 0; i < count; ++i) digits += kHexDigits[pick(random)];
  return digits;
}

// "&H1f" against "0x1f": one to sixteen hexadecimal digits of either case.
Corpus HexadecimalLiterals() {
  std::mt19937_64 random(3);
  std::uniform_int_distribution<int> length(1, 16);
  Corpus corpus;
  for (int i = 0; i < kCorpusSize; ++i) {
    const std::string digits = RandomHexDigits(random, length(random));
    corpus.vorka_texts.push_back("&H" + digits);
    corpus.c_texts.push_back("0x" + digits);
    corpus.from_chars_texts.push_back(digits);
    corpus.bytes += digits.size() + 2;
  }
  return corpus;
}

constexpr int kLongCorpusSize = 4;

// Texts of the given length that have to be read to their end: significant
// decimal digits with a point in the middle.
Corpus LongDecimalTexts(std::size_t length) {
  std::mt19937_64 random(4);
  Corpus corpus;
  for (int i = 0; i < kLongCorpusSize; ++i) {
    std::string text = RandomDigits(random, static_cast<int>(length), true);
    text[length / 2] = '.';
    AddSame(corpus, text);
  }
  return corpus;
}

// Hexadecimal literals of the given length: leading zeros, then eight digits.
Corpus LongHexadecimalTexts(std::size_t length) {
  std::mt19937_64 random(5);
  Corpus corpus;
  for (int i = 0; i < kLongCorpusSize; ++i) {
    const std::string digits = std::string(length - 2 - 8, '0') + RandomHexDigits(random, 8);
    corpus.vorka_texts.push_back("&H" + digits);
    corpus.c_texts.push_back("0x" + digits);
    corpus.from_chars_texts.push_back(digits);
    corpus.bytes += length;
  }
  return corpus;
}

void CountCorpus(benchmark::State& state, const Corpus& corpus) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corpus.vorka_texts.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.bytes));
  state.SetComplexityN(state.range(0));  // the text length, for the long texts
}

void ReadWithVorka(benchmark::State& state, const Corpus& corpus) {
  for (auto _ : state) {
    for (const std::string& text : corpus.vorka_texts) {
      benchmark::DoNotOptimize(ValueFromNumber(NumberFromText(text)));
    }
  }
  CountCorpus(state, corpus);
}

void ReadWithStrtold(benchmark::State& state, const Corpus& corpus) {
  for (auto _ : state) {
    for (const std::string& text : corpus.c_texts) {
      char* end = nullptr;
      benchmark::DoNotOptimize(std::strtold(text.c_str(), &end));
      benchmark::DoNotOptimize(end);
    }
  }
  CountCorpus(state, corpus);
}

// std::from_chars takes long double only in newer standard libraries.
template <typename Real>
constexpr bool kFromCharsTakes = requires(const char* p, Real& r) { std::from_chars(p, p, r); };

template <typename Real>
void ReadWithFromChars(benchmark::State& state, const Corpus& corpus, std::chars_format format) {
  if constexpr (kFromCharsTakes<Real>) {
    for (auto _ : state) {
      for (const std::string& text : corpus.from_chars_texts) {
        Real value;
        benchmark::DoNotOptimize(std::from_chars(text.data(), text.data() + text.size(), value, format));
        benchmark::DoNotOptimize(value);
      }
    }
    CountCorpus(state, corpus);
  } else {
    state.SkipWithError("std::from_chars does not take long double here");
  }
}

// Registers the three readers of one corpus as Parse/<corpus>/<reader>.
template <typename MakeCorpus>
void RegisterCorpus(const std::string& name, MakeCorpus make_corpus, std::chars_format format,
                    const std::vector<std::int64_t>& lengths) {
  const auto register_reader = [&](const char* reader, auto read) {
    auto* benchmark = benchmark::RegisterBenchmark(
        ("Parse/" + name + "/" + reader).c_str(), [make_corpus, read](benchmark::State& state) {
          const Corpus corpus = make_corpus(static_cast<std::size_t>(state.range(0)));
          read(state, corpus);
        });
    for (std::int64_t length : lengths) benchmark->Arg(length);
    if (lengths.size() > 1) benchmark->Complexity(benchmark::oN);
  };
  register_reader("vorka", [](benchmark::State& state, const Corpus& corpus) { ReadWithVorka(state, corpus); });
  register_reader("strtold", [](benchmark::State& state, const Corpus& corpus) { ReadWithStrtold(state, corpus); });
  register_reader("from_chars", [format](benchmark::State& state, const Corpus& corpus) {
    ReadWithFromChars<long double>(state, corpus, format);
  });
}

// The long texts at four lengths up to the longest a value text can be, so
// that the time per byte shows whether reading stays linear.
const std::vector<std::int64_t> kLongLengths = {1024, 4096, 16384, 32767};

const bool kRegistered = [] {
  RegisterCorpus("short_decimals", [](std::size_t) { return ShortDecimals(); },
                 std::chars_format::general, {0});
  RegisterCorpus("long_decimals_with_exponents", [](std::size_t) { return LongDecimalsWithExponents(); },
                 std::chars_format::general, {0});
  RegisterCorpus("hexadecimal_literals", [](std::size_t) { return HexadecimalLiterals(); },
                 std::chars_format::hex, {0});
  RegisterCorpus("long_decimal_texts", LongDecimalTexts, std::chars_format::general, kLongLengths);
  RegisterCorpus("long_hexadecimal_texts", LongHexadecimalTexts, std::chars_format::hex, kLongLengths);
  return true;
}();

}  // namespace
