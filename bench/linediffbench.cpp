// The mistakes review on huge lines and long runs: the difference of a
// shown line and a typed one of 10 MB (a few slips, a slip every 30
// characters, two unrelated texts), against the baseline of one copy of the
// typed line (what keeping it costs); recording such an answer, as Next
// does; and the tally of 10^5 wrong answers.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "drill/linediff.h"
#include "drill/mistakes.h"
#include "drill/review.h"

namespace {

constexpr size_t kLength = 10'000'000;

std::string randomWords(std::mt19937& rng, size_t n) {
  static const char kLetters[] = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя";  // UTF-8: two bytes each
  std::string s;
  s.reserve(n);
  while (s.size() < n) {
    const size_t word = 2 + rng() % 8;
    for (size_t i = 0; i < word && s.size() < n; ++i) {
      const size_t k = rng() % 33;
      s += kLetters[2 * k + 1];  // the second UTF-8 byte stands for a letter: 33 distinct bytes
    }
    if (s.size() < n) s += ' ';
  }
  return s;
}

// `text` with a slip (a letter missed, added or replaced) about every
// `every` characters.
std::string slips(std::mt19937& rng, std::string text, size_t every) {
  std::string out;
  out.reserve(text.size() + text.size() / every + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (rng() % every != 0) {
      out += text[i];
      continue;
    }
    switch (rng() % 3) {
      case 0:
        break;  // missed
      case 1:
        out += text[i];
        out += 'x';  // added
        break;
      default:
        out += 'x';  // replaced
    }
  }
  return out;
}

struct Pair {
  std::string shown;
  std::string typed;
};

const Pair& pairOf(int kind) {
  static const Pair pairs[] = {
      [] {
        std::mt19937 rng(1);
        const std::string shown = randomWords(rng, kLength);
        return Pair{shown, slips(rng, shown, 1'000'000)};
      }(),
      [] {
        std::mt19937 rng(2);
        const std::string shown = randomWords(rng, kLength);
        return Pair{shown, slips(rng, shown, 30)};
      }(),
      [] {
        std::mt19937 rng(3);
        return Pair{randomWords(rng, kLength), randomWords(rng, kLength)};
      }(),
  };
  return pairs[kind];
}

const char* const kKinds[] = {"few_slips", "slip_every_30", "unrelated"};

void BM_CopyTyped(benchmark::State& state) {
  const Pair& pair = pairOf(static_cast<int>(state.range(0)));
  state.SetLabel(kKinds[state.range(0)]);
  for (auto _ : state) {
    std::string copy = pair.typed;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyTyped)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_DiffLine(benchmark::State& state) {
  const Pair& pair = pairOf(static_cast<int>(state.range(0)));
  state.SetLabel(kKinds[state.range(0)]);
  drill::LineDiff diff;
  for (auto _ : state) {
    diff = drill::diffLine(pair.shown, pair.typed);
    benchmark::DoNotOptimize(diff.changes.data());
  }
  state.counters["changes"] = static_cast<double>(diff.changes.size());
  state.counters["changes_bytes"] =
      static_cast<double>(diff.changes.capacity() * sizeof(drill::Change));
  state.counters["quality"] = static_cast<double>(diff.quality);
  size_t differing = 0;
  for (const drill::Change& c : diff.changes) differing += c.shownLen + c.typedLen;
  state.counters["differing"] = static_cast<double>(differing);
}
BENCHMARK(BM_DiffLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

// The words of one answer of 10 MB, its difference worked out beforehand:
// the first changes told, the rest counted.
void BM_DescribeAnswer(benchmark::State& state) {
  const Pair& pair = pairOf(static_cast<int>(state.range(0)));
  state.SetLabel(kKinds[state.range(0)]);
  const drill::LineDiff diff = drill::diffLine(pair.shown, pair.typed);
  size_t told = 0;
  for (auto _ : state) {
    const drill::AnswerReview review = drill::describeAnswer(pair.shown, pair.typed, diff);
    told = review.items.size();
    benchmark::DoNotOptimize(review.items.data());
  }
  state.counters["told"] = static_cast<double>(told);
}
BENCHMARK(BM_DescribeAnswer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Recording one wrong answer of 10 MB as Next does (1: the typed text kept
// and the difference worked out), against keeping the text alone (0: what
// recording cost when the review worked the difference out).
void BM_RecordAnswer(benchmark::State& state) {
  const Pair& pair = pairOf(static_cast<int>(state.range(0)));
  const bool kept = state.range(1) != 0;
  state.SetLabel(std::string(kKinds[state.range(0)]) +
                 (kept ? ", difference kept" : ", text alone"));
  drill::MistakeLog log;
  for (auto _ : state) {
    log.Clear();
    if (kept)
      log.Add(0, pair.shown, pair.typed);
    else
      log.Add(0, pair.typed);
    benchmark::DoNotOptimize(log.Count());
  }
}
BENCHMARK(BM_RecordAnswer)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A run of 10^5 wrong answers of 200 characters, each with a slip or two:
// the log's memory beyond the typed texts, and the tally over all of them,
// the differences worked out for it (0) or kept from the record (1).
void BM_TallyOfARun(benchmark::State& state) {
  constexpr size_t kAnswers = 100'000;
  std::mt19937 rng(4);
  drill::LineList lines;
  drill::MistakeLog log;
  size_t typedBytes = 0;
  for (size_t i = 0; i < kAnswers; ++i) {
    const std::string shown = randomWords(rng, 200);
    const std::string typed = slips(rng, shown, 100);
    lines.Add(shown);
    if (state.range(0))
      log.Add(static_cast<uint32_t>(i), shown, typed.empty() ? "x" : typed);
    else
      log.Add(static_cast<uint32_t>(i), typed.empty() ? "x" : typed);
    typedBytes += typed.empty() ? 1 : typed.size();
  }
  uint64_t missed = 0;
  for (auto _ : state) {
    const drill::MissedChars tally = drill::tallyMissed(log, lines);
    missed = tally.mostMissed(1).empty() ? 0 : tally.mostMissed(1)[0].count;
    benchmark::DoNotOptimize(missed);
  }
  state.counters["log_bytes_per_answer_beyond_text"] =
      static_cast<double>(log.memoryUsed() - typedBytes) / kAnswers;
  state.counters["top_missed"] = static_cast<double>(missed);
}
BENCHMARK(BM_TallyOfARun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
