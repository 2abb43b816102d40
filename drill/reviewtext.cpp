// The review's summary lines and the whole review as one text.
#include "drill/reviewtext.h"

#include <string_view>

#include "drill/cp1251.h"
#include "drill/linediff.h"

namespace drill {
namespace {

// Builds the review's texts from a finished or running drill. reviewText walks the mistake log in
// order, writes each answer as shown line, typed line and differences in words, and closes with
// the lines of reviewSummary. That summary takes its figures from the run's counters and its
// characters from the tallies passed in. Captions are converted from UTF-8 first, so that they
// join Windows-1251 lines in one encoding.
std::string win1251(std::string_view utf8) { return cp1251::fromUtf8(utf8); }

// Text for a line of the file: its control characters as «·».
void appendShown(std::string& text, std::string_view line) {
  constexpr char kDot = '\xB7';  // «·» in Windows-1251
  for (char c : line) {
    const auto b = static_cast<unsigned char>(c);
    // Compared as unsigned: where char is signed, Cyrillic bytes from 0x80 up would be negative,
    // fall below 0x20 and turn into dots.
    text += b < 0x20 && c != '\t' ? kDot : c;
  }
}

}  // namespace

std::vector<std::string> reviewSummary(const DrillRun& run, const MissedChars& tally,
                                       const Confusions& confusions) {
  const RunCounters& c = run.counters();
  std::vector<std::string> lines;
  if (run.mistakes().empty()) {
    lines.push_back(noMistakesText(c.Attempts, run.active()));
  } else {
    if (std::string missed = tally.line(); !missed.empty()) lines.push_back(std::move(missed));
    if (std::string confused = confusions.line(); !confused.empty())
      lines.push_back(std::move(confused));
  }
  if (c.Attempts > 0) {
    lines.push_back(speedText(c.TypedChars, c.lastAnswerAt));
    lines.push_back(rightLinesText(c.Attempts, c.ErrorCount));
  }
  return lines;
}

std::string reviewText(const DrillRun& run) {
  static const std::string title = win1251("Разбор ошибок");
  static const std::string shownCaption = win1251("Строка:  ");
  static const std::string typedCaption = win1251("Набрано: ");
  static const std::string wordsCaption = win1251("Отличия: ");
  const MistakeLog& log = run.mistakes();
  std::string text = title + "\n\n";
  const MistakeTallies& kept = run.tallies();
  MissedChars tally;
  Confusions confusions;
  LineDiff scratch;
  for (size_t i = 0; i < log.Count(); ++i) {
    const std::string_view shown = log.shown(run.lines(), i);
    const std::string_view typed = log.typed(i);
    const DiffView diff = log.diff(run.lines(), i, scratch);
    // The run's own tallies stop being whole once a wrong answer's difference was not kept or
    // memory ran out while counting. They then lack some answers, so every answer is counted
    // afresh here.
    if (!kept.whole) {
      tally.addMisses(shown, typed, diff);
      confusions.add(shown, typed, diff);
    }
    text += shownCaption;
    appendShown(text, shown);
    text += "\n" + typedCaption;
    appendShown(text, typed);
    text += "\n" + wordsCaption;
    // The words quote what was typed, control characters and all.
    appendShown(text, describeAnswer(shown, typed, diff).text());
    text += "\n\n";
  }
  // Must choose by the same flag as the loop: when kept.whole is true, the local tallies are still
  // empty.
  for (const std::string& line : kept.whole ? reviewSummary(run, kept.missed, kept.confusions)
                                            : reviewSummary(run, tally, confusions))
    text += line + "\n";
  return text;
}

}  // namespace drill
