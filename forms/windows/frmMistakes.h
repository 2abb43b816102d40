// The «Разбор ошибок» window: each wrong answer of the run, the shown line
// above the typed one with the differing characters marked, and what
// differs in words; below them the characters most often missed and the
// run's figures; and the buttons that re-drill the lines typed wrong and
// save the review to a text file.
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

class RowDelegate;

// One wrong answer as a row shows it: each line whole, or the stretches
// around its differences (excerptAnswer), with the marks as [from, to)
// positions in the shown text.
struct ReviewRow {
  QString shown, typed;
  std::vector<std::pair<int, int>> shownMarks, typedMarks;
  QString words;  // what differs, as AnswerReview::text() says it
  // The row as a screen reader reads it: the words, then both lines.
  QString told() const;
};

ReviewRow makeReviewRow(std::string_view shown, std::string_view typed, drill::DiffView diff);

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
  // What exec() returns when «Повторить строки с ошибками» closed the
  // window: the main window starts the re-drill then.
  static constexpr int kRedrill = 2;

  // A picture of `run` as it is now: it stays the same while the window is
  // open, which keeps the run's clock going.
  TfMistakes(const drill::DrillRun& run, QWidget* parent = nullptr);

  QListView* rows() const { return rows_; }
  brisklet::MistakesModel* model() const { return model_; }
  // The texts under the rows (or the one line when nothing was wrong).
  QStringList summary() const;
  QList<QLabel*> summaryLabels() const { return summary_; }
  // The widest row worked out so far: how wide the rows are drawn.
  int rowWidth() const;

  // «Сохранить…»: the file dialog, then saveTo.
  void save();
  // The whole review (reviewText) written to `path` in UTF-8, all of it or
  // nothing (QSaveFile); a failure shown in an error box naming the file
  // and the reason. True when it was written.
  bool saveTo(const QString& path);
  // Where the file dialog first offers to save: «Разбор ошибок.txt» in
  // the user's documents folder, else in the home folder.
  static QString defaultSavePath();

 private:
  const drill::DrillRun& run_;
  QListView* rows_ = nullptr;
  brisklet::MistakesModel* model_ = nullptr;
  brisklet::RowDelegate* delegate_ = nullptr;
  QList<QLabel*> summary_;
  QPushButton* redrill_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* close_ = nullptr;
};
