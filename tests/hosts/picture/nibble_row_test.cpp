// A row of colour numbers taken into a row packed two to a byte: every version finds exactly
// the first and last differing column of any span, odd or even, at the halves of a byte, the
// edges of a group and of a vector's step and at the row's ends, and writes those columns and
// nothing beside the span.
#include "hosts/picture/nibble_row.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace hosts::picture {
namespace {

constexpr int kColumns = 192;  // three of the widest version's steps
constexpr NibbleKind kKinds[] = {NibbleKind::Plain, NibbleKind::Sse2, NibbleKind::Avx2};

const char* Name(NibbleKind k) {
  return k == NibbleKind::Plain ? "plain" : k == NibbleKind::Sse2 ? "sse2" : "avx2";
}

std::vector<uint8_t> Packed(const std::vector<uint8_t>& row) {
  std::vector<uint8_t> packed(row.size() / 2);
  PackNibbleRow(row.data(), packed.data(), static_cast<int>(row.size()));
  return packed;
}

// Takes x0..x1 of `next` into a copy of `packed` with `kind` and checks the span found and
// every column of the record afterwards against a column-by-column reading.
void Check(NibbleKind kind, const std::vector<uint8_t>& next, const std::vector<uint8_t>& packed,
           int x0, int x1) {
  int lo = -1, hi = -1;
  for (int x = x0; x <= x1; ++x)
    if ((next[x] & 15) != NibbleAt(packed.data(), x)) {
      if (lo < 0) lo = x;
      hi = x;
    }
  std::vector<uint8_t> record = packed;
  int g0 = x0, g1 = x1;
  const bool differed = TakeNibbleColumnsWith(kind, next.data(), record.data(), kColumns, g0, g1);
  ASSERT_EQ(differed, lo >= 0) << Name(kind) << " on " << x0 << ".." << x1;
  if (differed) {
    ASSERT_EQ(g0, lo) << Name(kind) << " on " << x0 << ".." << x1;
    ASSERT_EQ(g1, hi) << Name(kind) << " on " << x0 << ".." << x1;
  }
  for (int x = 0; x < kColumns; ++x) {
    const uint8_t want = x >= x0 && x <= x1 ? next[x] & 15 : NibbleAt(packed.data(), x);
    ASSERT_EQ(NibbleAt(record.data(), x), want)
        << Name(kind) << " on " << x0 << ".." << x1 << ", column " << x;
  }
}

TEST(NibbleRow, PackingKeepsEachColumnsLowFourBits) {
  std::vector<uint8_t> row(kColumns);
  for (int x = 0; x < kColumns; ++x) row[x] = static_cast<uint8_t>(x * 37 + x / 5);
  const std::vector<uint8_t> packed = Packed(row);
  for (int x = 0; x < kColumns; ++x) ASSERT_EQ(NibbleAt(packed.data(), x), row[x] & 15) << x;
}

// Two changed columns at every pair of places, under spans that hold them tightly, with a
// column to spare, the whole row, and one that leaves the first out.
TEST(NibbleRow, EveryVersionFindsAndTakesExactlyTheColumnsThatDiffer) {
  std::vector<uint8_t> base(kColumns);
  for (int x = 0; x < kColumns; ++x)
    base[x] = static_cast<uint8_t>((x * 7 + x / 3) % 16 + 16 * (x % 3));
  const std::vector<uint8_t> packed = Packed(base);
  for (NibbleKind kind : kKinds) {
    if (!NibbleKindRuns(kind)) continue;
    std::vector<uint8_t> next = base;
    for (int p = 0; p < kColumns; ++p) {
      for (int q = p; q < kColumns; ++q) {
        next[p] ^= 9;
        if (q != p) next[q] ^= 6;
        Check(kind, next, packed, p, q);
        Check(kind, next, packed, std::max(p - 1, 0), std::min(q + 1, kColumns - 1));
        Check(kind, next, packed, 0, kColumns - 1);
        if (q > p) Check(kind, next, packed, p + 1, q);
        next[p] = base[p];
        next[q] = base[q];
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Only the high bits changed: the colour shown is the same, so nothing differs.
TEST(NibbleRow, BitsAboveTheColourNumberAreNoChange) {
  std::vector<uint8_t> row(kColumns);
  for (int x = 0; x < kColumns; ++x) row[x] = static_cast<uint8_t>(x % 16);
  const std::vector<uint8_t> packed = Packed(row);
  for (uint8_t& b : row) b |= 0xF0;
  for (NibbleKind kind : kKinds)
    if (NibbleKindRuns(kind)) Check(kind, row, packed, 0, kColumns - 1);
}

// Rows that differ everywhere, under spans of every start and length: the first and last
// columns are then the span's own ends, whichever version and step they fall in.
TEST(NibbleRow, EveryVersionAgreesOnRowsThatDifferEverywhere) {
  std::vector<uint8_t> old(kColumns), next(kColumns);
  for (int x = 0; x < kColumns; ++x) {
    old[x] = static_cast<uint8_t>(x % 16);
    next[x] = static_cast<uint8_t>((x % 16) ^ (1 + x % 15));
  }
  const std::vector<uint8_t> packed = Packed(old);
  for (NibbleKind kind : kKinds) {
    if (!NibbleKindRuns(kind)) continue;
    for (int x0 = 0; x0 < kColumns; ++x0)
      for (int x1 = x0; x1 < kColumns; ++x1) {
        Check(kind, next, packed, x0, x1);
        if (HasFatalFailure()) return;
      }
  }
}

// Bytes that end where an unreadable page begins: a read past them faults.
class BeforeAGuardPage {
 public:
  explicit BeforeAGuardPage(size_t n) : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<uint8_t*>(p);
    mprotect(base_ + page_, page_, PROT_NONE);
    bytes_ = base_ + page_ - n;
  }
  ~BeforeAGuardPage() {
    if (base_) munmap(base_, 2 * page_);
  }
  BeforeAGuardPage(const BeforeAGuardPage&) = delete;
  BeforeAGuardPage& operator=(const BeforeAGuardPage&) = delete;
  uint8_t* bytes() const { return bytes_; }

 private:
  size_t page_;
  uint8_t* base_ = nullptr;
  uint8_t* bytes_ = nullptr;
};

// Spans that end at the row's last column, from every start, in every version: neither row is
// read past its end (the pages after them cannot be read).
TEST(NibbleRow, NoVersionReadsPastTheRowsEnd) {
  BeforeAGuardPage next(kColumns), packed(kColumns / 2);
  ASSERT_NE(next.bytes(), nullptr);
  ASSERT_NE(packed.bytes(), nullptr);
  // Never 15, so that every column differs from a record of 15s.
  for (int x = 0; x < kColumns; ++x) next.bytes()[x] = static_cast<uint8_t>(x % 15);
  for (NibbleKind kind : kKinds) {
    if (!NibbleKindRuns(kind)) continue;
    for (int x0 = 0; x0 < kColumns; ++x0) {
      SCOPED_TRACE(testing::Message() << Name(kind) << " from " << x0);
      std::fill(packed.bytes(), packed.bytes() + kColumns / 2, uint8_t{0xFF});
      int lo = x0, hi = kColumns - 1;
      EXPECT_TRUE(TakeNibbleColumnsWith(kind, next.bytes(), packed.bytes(), kColumns, lo, hi));
      EXPECT_EQ(lo, x0);
      EXPECT_EQ(hi, kColumns - 1);
      EXPECT_EQ(NibbleAt(packed.bytes(), kColumns - 1), (kColumns - 1) % 15);
    }
  }
}

}  // namespace
}  // namespace hosts::picture
