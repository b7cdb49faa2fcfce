// A plain wraparound alignment for checking the indels stage: a text
// stretch aligned as a whole against a unit repeated without end, starting
// at any phase of the unit and ending anywhere in it, +2 per match, -7 per
// mismatch and per inserted or deleted letter. Only A, C, G and T (either
// case) match.
//
// The dynamic programme keeps the three kinds of last column apart in full
// matrices: a cell (i, j) is "i text letters aligned, the next unit letter
// has phase j". Within a row the deletions run round the unit; every round
// trip costs 7 per letter, so the row is relaxed until nothing changes
// (two rounds at the most, a third to see that). An alignment starts and
// ends with a column of two letters: a first or last indel never helps the
// score, since a mismatch costs the same.
#pragma once

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace oracle {

constexpr int kNone = INT_MIN / 4;
constexpr int kMatch = 2;
constexpr int kMismatch = -7;
constexpr int kGap = -7;

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline int Pair(char a, char b) {
  const char x = Upper(a);
  const bool base = x == 'A' || x == 'C' || x == 'G' || x == 'T';
  return base && x == Upper(b) ? kMatch : kMismatch;
}

// One optimal alignment: its columns, the phase of the unit letter its first
// column uses, and its copies (text offsets within the stretch): copy k
// holds the text letters aligned at or after unit letter k * p (counting the
// unit letters run through from 0) and before (k + 1) * p; an inserted letter
// goes with the unit letter before it; a copy without letters is left out.
struct Alignment {
  int score = kNone;
  int matches = 0, mismatches = 0, insertions = 0, deletions = 0;
  int unitLetters = 0;
  int rotation = 0;
  std::vector<std::pair<int, int>> copies;
};

// The rows of the programme: best scores ending at (i, j) with a column of
// two letters (m), an inserted text letter (ins) or a deleted unit letter
// (del). Row 0 is empty; row 1 holds the starts at every phase.
struct Row {
  std::vector<int> m, ins, del;
};

template <typename OnRow>
void Sweep(std::string_view text, std::string_view unit, OnRow onRow) {
  const int p = static_cast<int>(unit.size());
  Row prev{std::vector<int>(p, kNone), std::vector<int>(p, kNone), std::vector<int>(p, kNone)};
  Row row = prev;
  onRow(0, prev);
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    for (std::vector<int> *v : {&row.m, &row.ins, &row.del}) std::fill(v->begin(), v->end(), kNone);
    for (int j = 0; j < p; ++j) {
      const int next = (j + 1) % p;
      const int pair = Pair(text[i], unit[j]);
      if (i == 0) {
        row.m[next] = pair;  // the first column, at phase j
        continue;
      }
      const int from = std::max({prev.m[j], prev.ins[j], prev.del[j]});
      row.m[next] = std::max(row.m[next], from + pair);
      row.ins[j] = from + kGap;
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (int j = 0; j < p; ++j) {
        const int v = std::max({row.m[j], row.ins[j], row.del[j]}) + kGap;
        int &to = row.del[(j + 1) % p];
        if (v > to) {
          to = v;
          changed = true;
        }
      }
    }
    onRow(i + 1, row);
    std::swap(prev, row);
  }
}

// best[i]: the best score of text[0, i) (best[0] = kNone).
inline std::vector<int> PrefixScores(std::string_view text, std::string_view unit) {
  std::vector<int> best(text.size() + 1, kNone);
  Sweep(text, unit, [&](int i, const Row &row) {
    if (i > 0) best[i] = *std::max_element(row.m.begin(), row.m.end());
  });
  return best;
}

// best[i]: the best score of text[i, n) (best[n] = kNone); the reversed
// text against the reversed unit.
inline std::vector<int> SuffixScores(std::string_view text, std::string_view unit) {
  std::vector<int> best =
      PrefixScores(std::string(text.rbegin(), text.rend()), std::string(unit.rbegin(), unit.rend()));
  std::reverse(best.begin(), best.end());
  return best;
}

inline int Best(std::string_view text, std::string_view unit) { return PrefixScores(text, unit).back(); }

// One optimal alignment of the whole text (not empty), traced back through
// the kept matrices.
inline Alignment Align(std::string_view text, std::string_view unit) {
  const int n = static_cast<int>(text.size());
  const int p = static_cast<int>(unit.size());
  std::vector<Row> rows;
  Sweep(text, unit, [&](int, const Row &row) { rows.push_back(row); });
  enum Kind { kPair, kIns, kDel };
  auto value = [&](int i, int j, Kind k) {
    const Row &r = rows[i];
    return k == kPair ? r.m[j] : k == kIns ? r.ins[j] : r.del[j];
  };
  // The predecessor cell's kind whose value is `want`.
  auto from = [&](int i, int j, int want) {
    for (Kind k : {kPair, kIns, kDel})
      if (value(i, j, k) == want) return k;
    return kPair;  // not reached for a traced value
  };
  Alignment a;
  int j = static_cast<int>(std::max_element(rows[n].m.begin(), rows[n].m.end()) - rows[n].m.begin());
  a.score = rows[n].m[j];
  std::vector<Kind> columns;  // last first
  Kind kind = kPair;
  for (int i = n;;) {
    columns.push_back(kind);
    const int v = value(i, j, kind);
    const int back = (j + p - 1) % p;
    if (kind == kPair) {
      if (i == 1) {
        a.rotation = back;
        break;
      }
      kind = from(i - 1, back, v - Pair(text[i - 1], unit[back]));
      --i;
      j = back;
    } else if (kind == kIns) {
      kind = from(i - 1, j, v - kGap);
      --i;
    } else {
      kind = from(i, back, v - kGap);
      j = back;
    }
  }
  std::reverse(columns.begin(), columns.end());
  std::vector<int> copyOf;  // per text letter
  int phase = a.rotation;
  for (Kind k : columns) {
    if (k == kPair) {
      ++(Pair(text[copyOf.size()], unit[phase]) == kMatch ? a.matches : a.mismatches);
      copyOf.push_back(a.unitLetters / p);
    } else if (k == kIns) {
      ++a.insertions;
      copyOf.push_back((a.unitLetters - 1) / p);
    } else {
      ++a.deletions;
    }
    if (k != kIns) {
      ++a.unitLetters;
      phase = (phase + 1) % p;
    }
  }
  for (int t = 0; t < n; ++t) {
    if (t == 0 || copyOf[t] != copyOf[t - 1]) a.copies.emplace_back(t, t);
    a.copies.back().second = t + 1;
  }
  return a;
}

// The best score of one copy: `text` (not empty) aligned from end to end
// against unit[0, length). The first text letter stands in a column of two
// letters; the first copy of a repetition starts with unit[0] itself (no
// deleted letter before), and the last one ends with a column of two letters.
inline int CopyScore(std::string_view text, std::string_view unit, int length, bool first, bool last) {
  const int n = static_cast<int>(text.size());
  std::vector<std::vector<int>> m(n + 1, std::vector<int>(length + 1, kNone)), ins = m, del = m;
  auto best = [&](int i, int j) { return std::max({m[i][j], ins[i][j], del[i][j]}); };
  m[0][0] = 0;  // the start
  for (int j = 1; j <= length && !first; ++j) del[0][j] = best(0, j - 1) + kGap;
  for (int i = 1; i <= n; ++i)
    for (int j = 0; j <= length; ++j) {
      if (j > 0 && (i > 1 || !first || j == 1)) m[i][j] = best(i - 1, j - 1) + Pair(text[i - 1], unit[j - 1]);
      if (i > 1) ins[i][j] = best(i - 1, j) + kGap;
      if (j > 0) del[i][j] = best(i, j - 1) + kGap;
      if (i == 1 && j > 0 && first && j != 1) m[i][j] = kNone;
    }
  return last ? m[n][length] : best(n, length);
}

}  // namespace oracle
