// The «Разбор ошибок» window: each wrong answer of the run, the shown line
// above the typed one with the differing characters marked, and what
// differs in words; below them the characters most often missed and the
// run's figures.
#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QString>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "drill/linediff.h"
#include "drill/run.h"

class QLabel;
class QListView;
class QPushButton;

namespace brisklet {

// One wrong answer as a row shows it: a bounded stretch of each line, from
// a little before the first difference, with its marks as [from, to)
// positions in the shown text.
struct ReviewRow {
  QString shown, typed;
  std::vector<std::pair<int, int>> shownMarks, typedMarks;
  QString words;  // what differs, as AnswerReview::text() says it
  // The row as a screen reader reads it: the words, then both lines.
  QString told() const;
};

// The most characters of either line a row shows: a line of megabytes
// costs a row no more than this.
inline constexpr size_t kRowChars = 240;
// How many characters before the first difference a row starts.
inline constexpr size_t kRowLead = 40;

ReviewRow makeReviewRow(std::string_view shown, std::string_view typed,
                        const drill::LineDiff& diff);

// The wrong answers of a run, one row each, worked out only when a row is
// asked for (drawn or read) and a few hundred kept at a time: a run of 10^5
// wrong answers costs its log, not 10^5 rows.
class MistakesModel : public QAbstractListModel {
  Q_OBJECT

 public:
  MistakesModel(const drill::MistakeLog& log, const drill::LineList& lines,
                QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const ReviewRow& row(int i) const;
  // Keeps a row already worked out, so that the tally's differences are not
  // worked out again for the first rows shown.
  void keep(int i, ReviewRow row) const;
  // How many rows were worked out so far.
  size_t rowsMade() const { return made_; }

 private:
  const drill::MistakeLog& log_;
  const drill::LineList& lines_;
  mutable std::unordered_map<int, ReviewRow> rows_;
  mutable size_t made_ = 0;
};

}  // namespace brisklet

class TfMistakes : public QDialog {
  Q_OBJECT

 public:
  // A picture of `run` as it is now: it stays the same while the window is
  // open, which keeps the run's clock going.
  TfMistakes(const drill::DrillRun& run, QWidget* parent = nullptr);

  QListView* rows() const { return rows_; }
  brisklet::MistakesModel* model() const { return model_; }
  // The texts under the rows (or the one line when nothing was wrong).
  QStringList summary() const;

 private:
  QListView* rows_ = nullptr;
  brisklet::MistakesModel* model_ = nullptr;
  QList<QLabel*> summary_;
  QPushButton* close_ = nullptr;
};
