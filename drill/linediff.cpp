// The difference of a shown line and a typed one: Myers' search split box
// by box, rough past a cut-off or a bound of work, the changes then slid
// right.
#include "drill/linediff.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace drill {
namespace {

using Pos = std::ptrdiff_t;

// Both lengths together, up to which a box is always worked out exactly.
constexpr Pos kExactLength = 1024;

uint64_t loadWord(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Bytes that agree at the low end of two words loaded from memory, and at
// their high end, whatever the machine's byte order.
int lowBytesEqual(uint64_t diff) {
  return (std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                     : std::countl_zero(diff)) /
         8;
}
int highBytesEqual(uint64_t diff) {
  return (std::endian::native == std::endian::little ? std::countl_zero(diff)
                                                     : std::countr_zero(diff)) /
         8;
}

// The length of the common run of a[x..) and b[y..), at most `limit`.
Pos runForward(const char* a, const char* b, Pos limit) {
  // Most steps of a search stop at once: say so without loading words.
  if (limit <= 0 || a[0] != b[0]) return 0;
  Pos n = 0;
  for (; limit - n >= 8; n += 8)
    if (const uint64_t diff = loadWord(a + n) ^ loadWord(b + n)) return n + lowBytesEqual(diff);
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// The length of the common run of a[..x) and b[..y) that ends there, at most
// `limit`; `a` and `b` point just past the runs.
Pos runBackward(const char* a, const char* b, Pos limit) {
  if (limit <= 0 || a[-1] != b[-1]) return 0;
  Pos n = 0;
  for (; limit - n >= 8; n += 8)
    if (const uint64_t diff = loadWord(a - n - 8) ^ loadWord(b - n - 8))
      return n + highBytesEqual(diff);
  while (n < limit && a[-n - 1] == b[-n - 1]) ++n;
  return n;
}

class Differ {
 public:
  Differ(std::string_view a, std::string_view b, const DiffLimits& limits)
      : a_(a.data()),
        b_(b.data()),
        n_(static_cast<Pos>(a.size())),
        m_(static_cast<Pos>(b.size())),
        limits_(limits) {}

  LineDiff run();

 private:
  // The part of both texts still to be worked out: a[x0, x1) against b[y0, y1).
  struct Box {
    Pos x0, x1, y0, y1;
  };

  // Edit steps of one search before it settles for a split at its furthest
  // reach. Short boxes (a line of up to some hundred characters) are always
  // worked out exactly; that costs at most the square of their length.
  Pos cutoffFor(Pos length) const {
    if (length <= kExactLength) return length;
    const auto root = static_cast<Pos>(std::sqrt(static_cast<double>(length)));
    const auto least = static_cast<Pos>(limits_.cutoff);
    return std::clamp(root, least, 4 * least);
  }
  Pos forward(Pos x, Pos xEnd, Pos y, Pos yEnd) {
    const Pos run = runForward(a_ + x, b_ + y, std::min(xEnd - x, yEnd - y));
    work_ += 1 + static_cast<uint64_t>(run / 8);
    return run;
  }
  Pos backward(Pos x, Pos xBegin, Pos y, Pos yBegin) {
    const Pos run = runBackward(a_ + x, b_ + y, std::min(x - xBegin, y - yBegin));
    work_ += 1 + static_cast<uint64_t>(run / 8);
    return run;
  }
  void trim(Box& box) {
    const Pos head = forward(box.x0, box.x1, box.y0, box.y1);
    box.x0 += head;
    box.y0 += head;
    const Pos tail = backward(box.x1, box.x0, box.y1, box.y0);
    box.x1 -= tail;
    box.y1 -= tail;
  }
  bool split(const Box& box, Pos& xMid, Pos& yMid);
  void emit(const Box& box);
  void slideRight();

  const char* a_;
  const char* b_;
  Pos n_;
  Pos m_;
  DiffLimits limits_;
  uint64_t work_ = 0;
  // The furthest reach on each diagonal k = x - y, forward from the box's
  // start and backward from its end, each around its own centre diagonal.
  std::vector<Pos> fd_;
  std::vector<Pos> bd_;
  Pos centre_ = 0;
  LineDiff out_;
};

LineDiff Differ::run() {
  std::vector<Box> boxes{{0, n_, 0, m_}};
  while (!boxes.empty()) {
    Box box = boxes.back();
    boxes.pop_back();
    trim(box);
    if (box.x0 == box.x1 || box.y0 == box.y1) {
      emit(box);
      continue;
    }
    if (fd_.empty()) {
      // The first box is the largest: it bounds every other one's cut-off.
      const Pos length = (box.x1 - box.x0) + (box.y1 - box.y0);
      centre_ = std::max(cutoffFor(length), std::min(length, kExactLength)) + 2;
      fd_.resize(static_cast<size_t>(2 * centre_ + 1));
      bd_.resize(fd_.size());
    }
    Pos xMid = 0;
    Pos yMid = 0;
    if (work_ > limits_.work || !split(box, xMid, yMid)) {
      out_.quality = DiffQuality::Coarse;
      emit(box);
      continue;
    }
    // The left part first, so that the changes come out in order.
    boxes.push_back({xMid, box.x1, yMid, box.y1});
    boxes.push_back({box.x0, xMid, box.y0, yMid});
  }
  slideRight();
  return std::move(out_);
}

// Myers' search for the middle of a shortest edit script, forward from the
// box's start and backward from its end until the two meet (the scheme of
// GNU diff's `diag`). Past the cut-off the box is split at the point either
// search reached furthest.
bool Differ::split(const Box& box, Pos& xMid, Pos& yMid) {
  const Pos xoff = box.x0, xlim = box.x1, yoff = box.y0, ylim = box.y1;
  const Pos dmin = xoff - ylim;  // the diagonals the box holds
  const Pos dmax = xlim - yoff;
  const Pos fmid = xoff - yoff;
  const Pos bmid = xlim - ylim;
  const Pos cutoff = cutoffFor((xlim - xoff) + (ylim - yoff));
  auto fd = [&](Pos d) -> Pos& { return fd_[static_cast<size_t>(d - fmid + centre_)]; };
  auto bd = [&](Pos d) -> Pos& { return bd_[static_cast<size_t>(d - bmid + centre_)]; };
  Pos fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
  const bool odd = ((fmid - bmid) & 1) != 0;
  fd(fmid) = xoff;
  bd(bmid) = xlim;
  // A split must leave two smaller boxes. The searches meet before either
  // reaches the far corner, but a box is rather given whole than worked on
  // forever.
  auto splitAt = [&](Pos x, Pos y) {
    xMid = x;
    yMid = y;
    const bool inside = xoff <= x && x <= xlim && yoff <= y && y <= ylim;
    const bool corner = (x == xoff && y == yoff) || (x == xlim && y == ylim);
    return inside && !corner;
  };

  for (Pos c = 1;; ++c) {
    if (fmin > dmin)
      fd(--fmin - 1) = -1;
    else
      ++fmin;
    if (fmax < dmax)
      fd(++fmax + 1) = -1;
    else
      --fmax;
    for (Pos d = fmax; d >= fmin; d -= 2) {
      const Pos lo = fd(d - 1), hi = fd(d + 1);
      Pos x = lo < hi ? hi : lo + 1;
      x += forward(x, xlim, x - d, ylim);
      fd(d) = x;
      if (odd && bmin <= d && d <= bmax && bd(d) <= x) return splitAt(x, x - d);
    }

    if (bmin > dmin)
      bd(--bmin - 1) = std::numeric_limits<Pos>::max();
    else
      ++bmin;
    if (bmax < dmax)
      bd(++bmax + 1) = std::numeric_limits<Pos>::max();
    else
      --bmax;
    for (Pos d = bmax; d >= bmin; d -= 2) {
      const Pos lo = bd(d - 1), hi = bd(d + 1);
      Pos x = lo < hi ? lo : hi - 1;
      x -= backward(x, xoff, x - d, yoff);
      bd(d) = x;
      if (!odd && fmin <= d && d <= fmax && x <= fd(d)) return splitAt(x, x - d);
    }

    if (work_ > limits_.work) return false;
    if (c < cutoff) continue;

    // Too many differences for an exact middle: split where a search went
    // furthest, forward (most x + y) or backward (least).
    Pos fBest = -1, fx = xoff;
    for (Pos d = fmax; d >= fmin; d -= 2) {
      Pos x = std::min(fd(d), xlim);
      Pos y = x - d;
      if (y > ylim) x = ylim + d, y = ylim;
      if (x + y > fBest) fBest = x + y, fx = x;
    }
    Pos bBest = std::numeric_limits<Pos>::max(), bx = xlim;
    for (Pos d = bmax; d >= bmin; d -= 2) {
      Pos x = std::max(xoff, bd(d));
      Pos y = x - d;
      if (y < yoff) x = yoff + d, y = yoff;
      if (x + y < bBest) bBest = x + y, bx = x;
    }
    out_.quality = std::max(out_.quality, DiffQuality::NearMinimal);
    if ((xlim + ylim) - bBest < fBest - (xoff + yoff)) return splitAt(fx, fBest - fx);
    return splitAt(bx, bBest - bx);
  }
}

void Differ::emit(const Box& box) {
  if (box.x0 == box.x1 && box.y0 == box.y1) return;
  const auto x0 = static_cast<size_t>(box.x0), y0 = static_cast<size_t>(box.y0);
  const auto xn = static_cast<size_t>(box.x1 - box.x0), yn = static_cast<size_t>(box.y1 - box.y0);
  if (!out_.changes.empty()) {
    Change& last = out_.changes.back();
    if (last.shownAt + last.shownLen == x0 && last.typedAt + last.typedLen == y0) {
      last.shownLen += xn;
      last.typedLen += yn;
      return;
    }
  }
  out_.changes.push_back({x0, xn, y0, yn});
}

// Where a missed or added stretch could stand at several places (a word
// missed between two spaces), it stands at the last: a learner reads "word "
// as the word and its space. From the last change back: a change moved
// right leaves more room for the one before it, never for the one after.
void Differ::slideRight() {
  std::vector<Change>& changes = out_.changes;
  for (size_t i = changes.size(); i-- > 0;) {
    Change& c = changes[i];
    const EditKind kind = c.kind();
    if (kind == EditKind::Replaced) continue;
    const bool last = i + 1 == changes.size();
    // The kept run after the stretch; one kept character must stay before
    // the next change.
    size_t kept = last ? static_cast<size_t>(n_) - (c.shownAt + c.shownLen)
                       : changes[i + 1].shownAt - (c.shownAt + c.shownLen);
    const size_t leastKept = last ? 0 : 1;
    const char* text = kind == EditKind::Missed ? a_ : b_;
    size_t& at = kind == EditKind::Missed ? c.shownAt : c.typedAt;
    size_t& other = kind == EditKind::Missed ? c.typedAt : c.shownAt;
    const size_t len = kind == EditKind::Missed ? c.shownLen : c.typedLen;
    while (kept > leastKept && text[at] == text[at + len]) {
      ++at;
      ++other;
      --kept;
    }
  }
}

}  // namespace

LineDiff diffLine(std::string_view shown, std::string_view typed, const DiffLimits& limits) {
  return Differ(shown, typed, limits).run();
}

}  // namespace drill
